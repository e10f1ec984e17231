#pragma once
// The tappable pieces of the book's day pickers: a calendar day cell and a round arrow button.
#include <QDate>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "ui/pages/book/day_cell_look.h"

class NUV_APP_EXPORT CalendarDayCell : public KitTap {
    Q_OBJECT
  public:
    CalendarDayCell(QDate day, DayCellLook look, QWidget* parent = nullptr);
    const DayCellLook& look() const { return look_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QDate day_;
    DayCellLook look_;
};

class NUV_APP_EXPORT RoundArrow : public KitTap {
    Q_OBJECT
  public:
    RoundArrow(int icon, QWidget* parent = nullptr);
    int icon() const { return icon_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    int icon_;
};
