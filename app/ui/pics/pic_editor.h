#pragma once
// Opening the picture dialog of one item (pic_dialog.h), and of the signed-in user's own. UI thread.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

class QWidget;

namespace pic_editor {
// Shows the dialog over the context's window; true when a picture was saved on the server, false
// when the dialog was cancelled or dismissed.
NUV_APP_EXPORT QCoro::Task<bool> editPic(QWidget* context, QString kind, QString itemId, QString name,
                                         QString title, QString defaultIcon = {});
// The signed-in user's own picture ("pic.mine"); offline, only an alert that it needs the server.
NUV_APP_EXPORT QCoro::Task<bool> editMine(QWidget* context);
}  // namespace pic_editor
