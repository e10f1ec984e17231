#pragma once
// Sharing a text the desktop's way: it goes to the clipboard, and the user is told it is there.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include "app_export.h"

namespace text_share {

// Puts the text on the clipboard, then completes when the alert titled `title` that says so is
// closed. True once the text is on the clipboard; false for an empty text, which is not offered.
NUV_APP_EXPORT QCoro::Task<bool> share(QWidget* context, QString title, QString text);

}  // namespace text_share
