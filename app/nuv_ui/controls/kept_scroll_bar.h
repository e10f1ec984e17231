#pragma once
// A scroll bar that lays its look as a picture: the groove of a long page's bar is a gradient as tall
// as the page, which costs more to fill than the rest of a whole-window frame. The picture is made
// from the few rows where the look changes, so even the first paint after a scroll or resize is cheap,
// and kept until the bar's size, slider, state or palette changes.
#include <QImage>
#include <QScrollBar>
#include <QString>

#include "app_export.h"

class QStyleOptionSlider;

class NUV_APP_EXPORT KeptScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // Whether the last paint laid the kept picture rather than drawing the bar.
    bool drewKept() const { return drewKept_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QString keyOf(const QStyleOptionSlider& option, double dpr) const;
    QString keptKey_;
    QImage kept_;
    // The last look found see-through: drawn straight on, not tried as a picture again.
    QString seeThroughKey_;
    bool drewKept_ = false;
};
