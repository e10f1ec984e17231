/*
 * Re-encodes a picture as a JPEG of limited size: decode within the long side, flatten any
 * transparency, then save to memory.
 */
#include "ui/pages/attachments/photo_compress.h"

#include <QBuffer>
#include <QPainter>

#include "core/async/on_worker.h"
#include "ui/pics/image_bytes.h"

std::optional<QByteArray> photo_compress::compressPhoto(const QByteArray& bytes) {
    QImage image = image_bytes::decodeFitting(bytes, kLongSide);
    if (image.isNull()) return std::nullopt;
    if (image.hasAlphaChannel()) {
        // JPEG has no alpha channel, so transparent parts are laid over white first.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // The painter must let go of flat before it is moved away.
        p.end();
        image = std::move(flat);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", kQuality) || out.isEmpty()) return std::nullopt;
    return out;
}

QCoro::Task<std::optional<QByteArray>> photo_compress::onWorker(QByteArray bytes) {
    // The leading :: reaches the global onWorker; without it the name would find this function
    // itself.
    QCoro::Task<std::optional<QByteArray>> running =
        ::onWorker([bytes = std::move(bytes)] { return compressPhoto(bytes); });
    co_return co_await running;
}
