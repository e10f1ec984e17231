#pragma once
// The deep header band: a gradient from deep (top, start side) to deeper (bottom, end side), a faint
// product mark in its end corner, and content that takes the band's colours.
#include <QMargins>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT DeepBand : public KitWidget {
    Q_OBJECT
  public:
    DeepBand(QWidget* child, QMargins padding, double markHeight, double markEnd, double markTop,
             QWidget* parent = nullptr);

    // The product mark's painter: fills the mark scaled to the area's height, in the colour at the opacity.
    using MarkPainter =
        std::function<void(QPainter&, const QRectF& area, const QColor& color, double opacity)>;
    static void setMarkPainter(MarkPainter painter);

    // Where the mark goes: markHeight high, 594/517 of that wide, markEnd from the end edge.
    QRectF markRect() const;
    double markOpacity() const;
    bool drawsBottomLine() const;
    QWidget* content() const { return content_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QWidget* content_;
    double markHeight_, markEnd_, markTop_;
};
