/*
 * Turns a picture file into a bounded JPEG on a worker and wraps JPEG bytes as a data URL.
 * Reading, shrinking and encoding happen in one call, which throws when the file cannot be read or
 * encoded.
 */
#include "ui/pages/admin/doctor_application/card_picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <stdexcept>

#include "core/async/on_worker.h"

namespace card_picture {

namespace {

// A picture from outside gets a limit before it is decoded: a phone photo is far below it.
constexpr int kCardAllocationMb = 256;

QByteArray compressNow(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the pixels themselves are upright in the new
    // JPEG.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kCardAllocationMb);
    QImage image = reader.read();
    if (image.isNull()) throw std::runtime_error("The picture cannot be read: " + reader.errorString().toStdString());
    // The longer side becomes kMaxSide and the other follows in proportion: a picture twice as
    // wide as high ends at kMaxSide by half of it. Smaller pictures are not enlarged.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the alpha channel is dropped first.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80))
        throw std::runtime_error("The picture cannot be encoded");
    return out;
}

}  // namespace

QCoro::Task<QByteArray> compress(QString path) {
    QCoro::Task<QByteArray> making = onWorker([path] { return compressNow(path); });
    co_return co_await making;
}

// The type is fixed in the prefix, so the bytes must already be JPEG, as compress() returns them.
QString dataUrl(const QByteArray& jpeg) {
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

}  // namespace card_picture
