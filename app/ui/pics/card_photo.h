#pragma once
// The picture of a syndicate card or licence: chosen in the system's file dialog, read and made a
// compact JPEG on a background worker, and sent as a data text.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"

class QWidget;

namespace card_photo {
// The image as a JPEG of quality 80 whose longer side is at most 1600 (its EXIF orientation
// applied); the bytes themselves when they cannot be decoded or encoded again. Any thread.
NUV_APP_EXPORT QByteArray compress(const QByteArray& bytes);
// Reads the file and compresses it on a background worker; empty when the file cannot be read.
NUV_APP_EXPORT QCoro::Task<QByteArray> load(QString path);
// Opens the file dialog for images, titled `title`, over the context's window without blocking,
// then loads the chosen file. None when nothing (or nothing local) was chosen.
NUV_APP_EXPORT QCoro::Task<std::optional<QByteArray>> pick(QWidget* context, QString title);
// "data:image/jpeg;base64," followed by the standard padded Base64 of the bytes.
NUV_APP_EXPORT QString jpegDataUrl(const QByteArray& jpeg);
}  // namespace card_photo
