#pragma once
// One slot of the quick booking grid: past (grey, not tappable), taken (the booked tint with the
// first patient's first name) or free (outlined, its time in the accent).
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT QuickBookCell : public KitTap {
    Q_OBJECT
  public:
    enum class Look { past, taken, free };

    // `name` is shown under the time of a taken slot only.
    QuickBookCell(Look look, QString time, QString name = {}, QWidget* parent = nullptr);
    Look look() const { return look_; }
    QString time() const { return time_; }
    QString name() const { return name_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Look look_;
    QString time_, name_;
};
