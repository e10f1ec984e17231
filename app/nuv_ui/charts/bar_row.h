#pragma once
// A labelled proportion bar: label and value on one line, a thin bar filled by the fraction below.
#include <QColor>
#include <QRectF>
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

struct NUV_APP_EXPORT BarRowArgs {
    QString label;
    QString valueText;
    QString badge;  // empty: none
    QString note;   // empty: none
    double fraction = 0;
    QColor color;
    bool suppressed = false;  // too few to show: "<5" and a pale hatched stub
    bool ltr = false;         // the label reads left to right whatever the language
};

class NUV_APP_EXPORT BarRow : public KitWidget {
    Q_OBJECT
  public:
    explicit BarRow(BarRowArgs args, QWidget* parent = nullptr);

    // The filled share of the track.
    static double fillFraction(double fraction, bool suppressed);
    QString shownValue() const;
    // The track and its fill, in widget coordinates.
    QRectF trackRect() const;
    QRectF fillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double rowHeight() const;
    BarRowArgs args_;
};
