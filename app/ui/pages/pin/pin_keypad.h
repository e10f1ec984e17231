#pragma once
// The PIN page's twelve keys ("1"…"9", "back", "0", "ok"), three to a row and always left to right.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT PinKeypad : public QWidget {
    Q_OBJECT
  public:
    // Each key is named "pin-" and its name; a press hands the name to `onKey`.
    explicit PinKeypad(std::function<void(const QString&)> onKey, QWidget* parent = nullptr);
    static const QStringList& keys();
};
