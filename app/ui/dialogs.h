#pragma once
// The application's shared dialogs; each completes when it closes.
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

#include "app_export.h"

namespace dialogs {
// A message with one "ok" button.
NUV_APP_EXPORT QCoro::Task<> alert(QWidget* context, QString title, QString message);
}  // namespace dialogs
