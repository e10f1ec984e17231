#pragma once
// A calendar leaf: the month's short name on a band in a category colour over the day of the month.
#include <QDate>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT DayLeaf : public KitWidget {
  public:
    DayLeaf(QDate date, int tone, double width, QWidget* parent = nullptr);

    QString monthText() const;
    QString dayText() const { return QString::number(date_.day()); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double bandHeight() const;
    QDate date_;
    int tone_;
};
