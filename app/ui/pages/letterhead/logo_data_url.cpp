/*
 * Turns image bytes into a data URL small enough for a letterhead. logoDataUrl() checks the
 * declared size, decodes, shrinks with fitted() and encodes as PNG; smallestUrl() keeps that or
 * asks for the JPEG. A failed step gives an empty array, a null image or nullopt, not an
 * exception.
 */
#include "ui/pages/letterhead/logo_data_url.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace letterhead_logo {

namespace {

// A negative quality or compression leaves the writer's default. An empty result means the image
// could not be written, and smallestUrl() passes over it.
QByteArray encodedAs(const QImage& image, const char* format, int quality, int compression) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (compression >= 0) writer.setCompression(compression);
    if (!writer.write(image)) return {};
    return out;
}

}  // namespace

// The smaller ratio decides, so both sides fit: 1200 × 400 has ratios 0.5 and 0.75 and becomes 600
// × 200.
QImage fitted(const QImage& image) {
    const int w = image.width(), h = image.height();
    if (w <= maxWidth && h <= maxHeight) return image;
    const double f = std::min(static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h);
    // A very flat picture could round to nothing: 12000 × 5 at 0.05 gives a height of 0.25, which
    // is raised to 1.
    const int nw = std::max(1, static_cast<int>(std::lround(w * f)));
    const int nh = std::max(1, static_cast<int>(std::lround(h * f)));
    return image.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// JPEG has no transparency, so see-through parts are laid on white first. The painter is ended
// before the image is encoded.
QByteArray jpegOnWhite(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter paint(&flat);
    paint.drawImage(0, 0, image);
    paint.end();
    return encodedAs(flat, "jpeg", 85, -1);
}

// `jpeg` is called only when the PNG is empty or too large, which saves the second encoding. The
// limit counts bytes before base64, which makes them a third longer: 194,560 bytes become 259,416
// characters.
std::optional<QString> smallestUrl(const QByteArray& png, const std::function<QByteArray()>& jpeg) {
    if (!png.isEmpty() && png.size() <= maxBytes)
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const QByteArray j = jpeg();
    if (!j.isEmpty() && j.size() <= maxBytes)
        return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(j.toBase64());
    return std::nullopt;
}

std::optional<QString> logoDataUrl(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The declared size is checked before anything is decoded: a small file can claim a huge picture.
    reader.setAllocationLimit(allocationLimitMb);
    // Some formats declare no size; the size is then invalid and only the allocation limit holds
    // the decoding back.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > maxSourceSide || declared.height() > maxSourceSide))
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const QImage logo = fitted(image);
    // Qt counts PNG compression from 0 to 100: 100 is zlib's level 9.
    return smallestUrl(encodedAs(logo, "png", -1, 100), [&logo] { return jpegOnWhite(logo); });
}

}  // namespace letterhead_logo
