#pragma once
// Photos made storable as attachments: turned by their EXIF orientation, at most 1600 pixels on the
// longer side, drawn over white when they have an alpha channel, JPEG at quality 80.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>

#include "app_export.h"

namespace photo_compress {
constexpr int kLongSide = 1600;
constexpr int kQuality = 80;

// The JPEG bytes; none for bytes that do not decode (or measure above the pixel limit), which are
// therefore never stored as a JPEG. Any thread.
NUV_APP_EXPORT std::optional<QByteArray> compressPhoto(const QByteArray& bytes);
// The same on a background worker, on a copy of the bytes.
NUV_APP_EXPORT QCoro::Task<std::optional<QByteArray>> onWorker(QByteArray bytes);
}  // namespace photo_compress
