#include "ui/pics/image_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

// Room for the largest accepted picture at 4 bytes a pixel, and no more.
constexpr int kImageAllocationMb = int(image_bytes::kMaxPixels * 4 / (1024 * 1024)) + 1;

bool imageFits(const QSize& size) {
    return size.isValid() && qint64(size.width()) * size.height() <= image_bytes::kMaxPixels;
}

// Reads the header; the reader is left ready to decode when the announced size fits.
bool openImage(QImageReader& reader) {
    reader.setAllocationLimit(kImageAllocationMb);
    reader.setAutoTransform(true);
    return reader.canRead() && imageFits(reader.size());
}

}  // namespace

std::optional<QSize> image_bytes::measure(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return size;
}

QImage image_bytes::decode(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    if (!openImage(reader)) return {};
    return reader.read();
}

QImage image_bytes::decodeFitting(const QByteArray& bytes, int longSide) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    if (longSide < 1 || !openImage(reader)) return {};
    // The stored size, before the EXIF turn: a quarter turn swaps both sides, so the longer one is
    // brought down alike. Taller than wide goes to the height, else to the width.
    const QSize stored = reader.size();
    if (std::max(stored.width(), stored.height()) > longSide) {
        const bool tall = stored.height() > stored.width();
        const double scale = double(longSide) / (tall ? stored.height() : stored.width());
        reader.setScaledSize(tall ? QSize(std::max(1, qRound(stored.width() * scale)), longSide)
                                  : QSize(longSide, std::max(1, qRound(stored.height() * scale))));
    }
    return reader.read();
}

QImage image_bytes::decodeSquare(const QByteArray& bytes, int side) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    if (side < 1 || !openImage(reader)) return {};
    // Scaled while decoding; a quarter turn from EXIF keeps both sides at least `side`.
    const QSize stored = reader.size();
    const double scale = double(side) / std::min(stored.width(), stored.height());
    reader.setScaledSize(QSize(std::max(side, int(std::lround(stored.width() * scale))),
                               std::max(side, int(std::lround(stored.height() * scale)))));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}
