#include "ui/pages/book/free_layer.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "ui/pages/book/book_views.h"
#include "ui/pages/book/free_layer_accessible.h"

FreeLayer::FreeLayer(QWidget* parent) : QWidget(parent) {
    free_layer_accessible::install();
    setAttribute(Qt::WA_TranslucentBackground);
    remask();
}

void FreeLayer::setPainter(FreePainter painter) {
    const bool repaint = painter.shouldRepaint(painter_);
    const bool rebuild = painter.shouldRebuildAccessibility(painter_);
    painter_ = std::move(painter);
    if (rebuild) ++epoch_;
    if (!repaint) return;
    remask();
    update();
}

void FreeLayer::tapRow(int row) {
    if (!painter_.cells.contains(row) || !painter_.onTap) return;
    painter_.onTap(painter_.cells.value(row));
}

void FreeLayer::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    painter_.paint(p, e->rect(), width(), layoutDirection());
}

void FreeLayer::mousePressEvent(QMouseEvent* e) {
    if (!painter_.hits(e->position())) e->ignore();
}

void FreeLayer::mouseReleaseEvent(QMouseEvent* e) {
    const int row = painter_.rowAt(e->position());
    if (row < 0) {
        e->ignore();
        return;
    }
    tapRow(row);
}

void FreeLayer::resizeEvent(QResizeEvent*) {
    remask();
}

// The mask is the union of the free rows' bands: outside it the layer neither paints nor hits, so
// a tap there reaches the block or background beneath.
void FreeLayer::remask() {
    QRegion free;
    for (auto it = painter_.cells.begin(); it != painter_.cells.end(); ++it)
        free += QRect(0, it.key() * book_views::kRowHeight, width(), book_views::kRowHeight);
    // An empty mask would mean "no mask"; a layer without free rows is simply hidden.
    setVisible(!free.isEmpty());
    if (!free.isEmpty()) setMask(free);
}
