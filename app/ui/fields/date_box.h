#pragma once
// A date shown as YYYY-MM-DD that opens the date picker; the picked date goes to the screen.
#include <QDate>
#include <functional>
#include <optional>

#include "app_export.h"
#include "ui/fields/pick_box.h"

class NUV_APP_EXPORT DateBox : public PickBox {
    Q_OBJECT
  public:
    static constexpr int kCalendarIcon = 60364;

    DateBox(QDate date, std::function<void(QDate)> onPicked, bool enabled = true,
            std::optional<QDate> first = std::nullopt, std::optional<QDate> last = std::nullopt,
            QWidget* parent = nullptr);

    static QString textOf(QDate date);
};
