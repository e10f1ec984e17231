#pragma once
// A scroll bar that keeps its look as a picture once it has been drawn twice alike: the groove of a
// long page's bar is a gradient as tall as the page, which costs more to fill than the rest of a
// whole-window frame, and the bar looks the same until its size, slider, state or palette changes.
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
    // The bar drawn alone on a clear picture of its box; null when some pixel of it is see-through,
    // as such a look laid on a picture first would blend with what lies behind it differently.
    QImage drawnAlone(const QStyleOptionSlider& option, double dpr) const;
    QString keptKey_;
    QImage kept_;
    // The look drawn last without being kept: a bar being scrolled has a new look at every frame, and
    // only one drawn again is worth a picture.
    QString seenKey_;
    // The last look found see-through: drawn straight on, not tried as a picture again.
    QString seeThroughKey_;
    bool drewKept_ = false;
};
