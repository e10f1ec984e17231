#pragma once
// The picture of a doctor's syndicate card or licence, made ready to send: read with its EXIF
// orientation, shrunk and encoded as a JPEG on a background worker.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

namespace card_picture {

// The longest side of the sent picture, in pixels.
constexpr int kMaxSide = 1600;

// The picture in the file as a JPEG of at most kMaxSide on its longest side, made on a worker.
// Fails with std::runtime_error when the file is not a picture that can be read.
NUV_APP_EXPORT QCoro::Task<QByteArray> compress(QString path);
// "data:image/jpeg;base64," followed by the Base64 of the bytes.
NUV_APP_EXPORT QString dataUrl(const QByteArray& jpeg);

}  // namespace card_picture
