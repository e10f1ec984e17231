#pragma once
// The deep header band: a gradient from deep (top, start side) to deeper (bottom, end side), a faint
// product mark in its end corner, and content that takes the band's colours.
#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QSize>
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
    // What the drawn band depends on: the same look is not drawn again.
    struct Look {
        QSize size;
        double dpr = 0;
        bool rtl = false;
        QColor deep, deeper, mark, line;
        double markOpacity = 0;
        int painter = 0;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void draw(QPainter& p) const;

    QWidget* content_;
    double markHeight_, markEnd_, markTop_;
    // The band as last drawn: a full repaint of the window then blits it instead of filling the
    // gradient and the mark's path again.
    QPixmap drawn_;
    Look drawnLook_;
};
