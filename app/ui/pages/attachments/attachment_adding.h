#pragma once
// Adding attachments to a controller's patient, visit or ticket: the camera and file buttons'
// steps (file, kind, caption) and the captioned-photo shortcut. UI thread.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include "app_export.h"
#include "ui/pages/attachments/attachment_pick.h"

class AttachmentsController;

namespace attachment_adding {
// Picks a file, asks its kind and caption, stores it; a failure is shown under "error".
NUV_APP_EXPORT QCoro::Task<> add(QWidget* context, AttachmentsController* controller, bool photoOnly);
// Picks a photo and stores it as kind "photo" with the caption; true when stored.
NUV_APP_EXPORT QCoro::Task<bool> addCaptionedPhoto(QWidget* context, AttachmentsController* controller,
                                                   QString caption);
// Stores the file, recounts the outbox, starts a background sync unless offline and reloads the
// controller. Store failures propagate.
NUV_APP_EXPORT QCoro::Task<> store(AttachmentsController* controller, PickedFile file, QString kind,
                                   QString caption);
}  // namespace attachment_adding
