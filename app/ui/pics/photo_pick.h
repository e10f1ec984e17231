#pragma once
// The square photo of an avatar made from a picked picture: cut to a square (portraits keep more of
// their upper part), 256 × 256, on white, a JPEG small enough to send with the picture's save.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QRect>
#include <QSize>
#include <optional>

#include "app_export.h"

namespace photo_pick {
constexpr int kAvatarSide = 256;
constexpr int kAvatarMinSide = 8;
constexpr qsizetype kAvatarMaxBytes = 92'160;
constexpr int kAvatarFirstQuality = 85;
constexpr int kAvatarLastQuality = 40;
constexpr int kAvatarQualityStep = 15;

// The square cut of an image of that size; none when its shorter side is below kAvatarMinSide.
NUV_APP_EXPORT std::optional<QRect> avatarCrop(QSize size);
// The avatar JPEG: quality 85, lowered by 15 while above kAvatarMaxBytes down to 40, whose result is
// kept whatever its size. None for bytes that do not decode (or measure above the pixel limit) and
// for pictures too small. Any thread.
NUV_APP_EXPORT std::optional<QByteArray> avatarJpeg(const QByteArray& bytes);
// The same on a background worker, on a copy of the bytes.
NUV_APP_EXPORT QCoro::Task<std::optional<QByteArray>> avatarOnWorker(QByteArray bytes);
}  // namespace photo_pick
