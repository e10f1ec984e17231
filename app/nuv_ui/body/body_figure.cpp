/*
 * A fixed-size widget that makes a new BodyPainter for each paint and hit test, so both follow the
 * theme's current base colour.
 */
#include "nuv_ui/body/body_figure.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

BodyFigure::BodyFigure(BodyAreaSet areas, QColor color, double height, QWidget* parent)
    : QWidget(parent), areas_(areas), color_(std::move(color)) {
    // Height 50 gives 30 x 50, the design space's own proportions.
    setFixedSize(int(std::lround(0.6 * height)), int(std::lround(height)));
}

QColor BodyFigure::baseColor() {
    return NuvTheme::current().dark ? argb(0xFF5E716D) : C::tone(0xFFC5D3D0);
}

BodyPainter BodyFigure::painter() const {
    return BodyPainter(areas_, color_, baseColor());
}

void BodyFigure::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter().paint(p, size());
}
