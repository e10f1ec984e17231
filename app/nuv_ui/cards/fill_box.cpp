/*
 * Calls the fill function anew on each paint, so it must not be empty; the pen is off, leaving no
 * outline.
 */
#include "nuv_ui/cards/fill_box.h"

#include <QPainter>

FillBox::FillBox(std::function<QColor()> fill, double radius, QWidget* parent)
    : KitWidget(parent), fill_(std::move(fill)), radius_(radius) {}

void FillBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_());
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}
