#pragma once
// Choosing a file to attach: the system file dialog, then the file read and, for a photo,
// compressed on a worker; too large a file or a picture that does not decode is refused with an alert.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT PickedFile {
    QString name;  // the base name as chosen, extension included
    QString mime;  // "application/pdf" or "image/jpeg"
    QByteArray bytes;
};

namespace attachment_pick {
constexpr qint64 kMaxBytes = 5'242'880;

// Opens the file dialog (PDFs offered unless `photoOnly`); none when nothing was chosen, the file
// was refused or the context closed meanwhile. UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<PickedFile>> pickAttachmentFile(QWidget* context,
                                                                         bool photoOnly = false);
// The steps after the dialog, for the file at `path`.
NUV_APP_EXPORT QCoro::Task<std::optional<PickedFile>> fromPath(QWidget* context, QString path);
}  // namespace attachment_pick
