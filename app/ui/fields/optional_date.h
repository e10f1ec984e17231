#pragma once
// A date that may be left out: a checkbox before a date box that is enabled only while ticked.
#include <QCheckBox>
#include <QDate>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "ui/fields/date_box.h"

struct NUV_APP_EXPORT OptionalDateArgs {
    bool on = false;
    QDate date;
    std::function<void(bool)> onToggle;
    std::function<void(QDate)> onPicked;
    bool enabled = true;
    std::optional<QDate> first;
    std::optional<QDate> last;
};

class NUV_APP_EXPORT OptionalDate : public KitWidget {
    Q_OBJECT
  public:
    explicit OptionalDate(OptionalDateArgs args, QWidget* parent = nullptr);

    QCheckBox* check() const { return check_; }
    DateBox* dateBox() const { return box_; }

  private:
    QCheckBox* check_;
    DateBox* box_;
};
