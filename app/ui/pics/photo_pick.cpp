#include "ui/pics/photo_pick.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/async/on_worker.h"
#include "ui/pics/image_bytes.h"

std::optional<QRect> photo_pick::avatarCrop(QSize size) {
    const int side = std::min(size.width(), size.height());
    if (side < kAvatarMinSide) return std::nullopt;
    const int left = (size.width() - side) / 2;
    // A portrait keeps more of its upper part, where the face usually is.
    const int top = size.width() < size.height() ? int(std::lround((size.height() - side) * 0.3))
                                                 : (size.height() - side) / 2;
    return QRect(left, top, side, side);
}

std::optional<QByteArray> photo_pick::avatarJpeg(const QByteArray& bytes) {
    const QImage image = image_bytes::decode(bytes);
    if (image.isNull()) return std::nullopt;
    const std::optional<QRect> cut = avatarCrop(image.size());
    if (!cut) return std::nullopt;
    // Smooth scaling down averages the source pixels each target pixel covers.
    QImage square =
        image.copy(*cut).scaled(kAvatarSide, kAvatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (square.hasAlphaChannel()) {
        QImage flat(square.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, square);
        p.end();
        square = std::move(flat);
    }
    QByteArray out;
    for (int quality = kAvatarFirstQuality; quality >= kAvatarLastQuality; quality -= kAvatarQualityStep) {
        out.clear();
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        if (!square.save(&buffer, "JPEG", quality)) return std::nullopt;
        if (out.size() <= kAvatarMaxBytes) break;
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

QCoro::Task<std::optional<QByteArray>> photo_pick::avatarOnWorker(QByteArray bytes) {
    QCoro::Task<std::optional<QByteArray>> running =
        ::onWorker([bytes = std::move(bytes)] { return avatarJpeg(bytes); });
    co_return co_await running;
}
