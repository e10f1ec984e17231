/*
 * Paints a GridPainter over the widget's whole size; a new painter is compared with the old one
 * before replacing it, since the move empties the argument.
 */
#include "ui/pages/book/grid_back.h"

#include <QPainter>

GridBack::GridBack(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GridBack::setPainter(GridPainter painter) {
    const bool repaint = painter.shouldRepaint(painter_);
    painter_ = std::move(painter);
    if (repaint) update();
}

void GridBack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter_.paint(p, size());
}
