#pragma once
// A time of day shown on the 24-hour clock ("09:05") that opens the time picker.
#include <QTime>
#include <functional>

#include "app_export.h"
#include "ui/fields/pick_box.h"

class NUV_APP_EXPORT TimeBox : public PickBox {
    Q_OBJECT
  public:
    static constexpr int kClockIcon = 59573;

    TimeBox(QTime time, std::function<void(QTime)> onPicked, bool enabled = true, QWidget* parent = nullptr);

    static QString textOf(QTime time);
};
