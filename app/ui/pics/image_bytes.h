#pragma once
// Pictures from outside (picked files, fetched attachments, stored photos) read safely: the size is
// read from the header first and anything above ~100 megapixels is refused before it is decoded.
// Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

#include "app_export.h"

namespace image_bytes {
constexpr qint64 kMaxPixels = 100'000'000;

// The pixel size the header announces (before any EXIF turn); none when no reader knows the bytes
// or the header holds no size.
NUV_APP_EXPORT std::optional<QSize> measure(const QByteArray& bytes);
// Decoded with the EXIF orientation applied; a null image for bytes that do not decode or are
// larger than kMaxPixels.
NUV_APP_EXPORT QImage decode(const QByteArray& bytes);
// Decoded with the EXIF orientation applied and its longer side brought down to `longSide` (a
// smaller picture keeps its size), scaled while decoding: a JPEG then decodes only the pixels it
// keeps. A null image as for `decode`.
NUV_APP_EXPORT QImage decodeFitting(const QByteArray& bytes, int longSide);
// Decoded straight at `side` × `side` pixels, scaled to cover the square and cut to its middle;
// a null image as for `decode`.
NUV_APP_EXPORT QImage decodeSquare(const QByteArray& bytes, int side);
}  // namespace image_bytes
