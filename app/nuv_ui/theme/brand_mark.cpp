/*
 * Gives the mark a fixed size from its height and draws it in the accent colour, which is read
 * again at each paint.
 */
#include "nuv_ui/theme/brand_mark.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_mark_painter.h"

BrandMark::BrandMark(double height, QWidget* parent) : KitWidget(parent), height_(height) {
    setObjectName(QStringLiteral("brandMark"));
    setAccessibleName(QStringLiteral("NUV Clinic"));
    // Rounded up so the edges are not cut: a height of 96 needs 110.3 of width and gets 111.
    setFixedSize(int(std::ceil(height * NuvMarkPainter::kWidth / NuvMarkPainter::kHeight)),
                 int(std::ceil(height)));
}

QColor BrandMark::color() const {
    return C::accent();
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    NuvMarkPainter(1.0, color()).paint(p, height_);
}
