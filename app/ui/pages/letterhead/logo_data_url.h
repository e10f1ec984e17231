#pragma once
// The letterhead logo made from an image file's bytes: at most 600 × 300 pixels and 194,560 bytes of
// PNG, else of JPEG on white; a data URL, or nothing for an image that cannot be used. No state, so it
// runs on a worker thread.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"

namespace letterhead_logo {

inline constexpr int maxWidth = 600;
inline constexpr int maxHeight = 300;
inline constexpr qsizetype maxBytes = 194560;
// The largest picture read at all, by its declared size: anything larger is refused before decoding.
inline constexpr int maxSourceSide = 12000;
inline constexpr int allocationLimitMb = 256;

// The data URL of the logo, or nothing when the bytes are no readable image or stay too large.
NUV_APP_EXPORT std::optional<QString> logoDataUrl(const QByteArray& bytes);
// The image reduced to fit 600 × 300 with averaging, never enlarged.
NUV_APP_EXPORT QImage fitted(const QImage& image);
// The PNG when it is small enough, else the JPEG `jpeg` makes when that is; the data URL of the one kept.
NUV_APP_EXPORT std::optional<QString> smallestUrl(const QByteArray& png,
                                                  const std::function<QByteArray()>& jpeg);
// The image over white, as JPEG at quality 85.
NUV_APP_EXPORT QByteArray jpegOnWhite(const QImage& image);

}  // namespace letterhead_logo
