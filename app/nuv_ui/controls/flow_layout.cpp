/*
 * Places items in runs and deletes the ones it still holds when it is destroyed. One pass in
 * arrange() serves both heightForWidth() and setGeometry(), so the height promised for a width is
 * the height the placement uses.
 */
#include "nuv_ui/controls/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), h_(hSpacing), v_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// Items are owned here; takeAt() gives null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int i) {
    return (i >= 0 && i < items_.size()) ? items_.takeAt(i) : nullptr;
}

// The wish is one single run: all widths plus the gaps, at the tallest item's height.
QSize FlowLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        const QSize s = item->sizeHint();
        w += s.width() + (w ? h_ : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
    return s;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, runH = 0;
    for (QLayoutItem* item : items_) {
        QSize s = item->sizeHint();
        s.setWidth(std::min(s.width(), rect.width()));
        if (item->hasHeightForWidth()) s.setHeight(item->heightForWidth(s.width()));
        // With width 100, gap 10 and items 40, 40 and 30 wide, the second ends at 90 and fits, the
        // third would end at 130 and wraps. An item at x 0 stays, so no run is left empty.
        if (x > 0 && x + s.width() > rect.width()) {
            x = 0;
            y += runH + v_;
            runH = 0;
        }
        if (apply) {
            // QRect::right() is left + width - 1, hence the + 1.
            const int left = rtl ? rect.right() + 1 - x - s.width() : rect.left() + x;
            item->setGeometry(QRect(QPoint(left, rect.top() + y), s));
        }
        x += s.width() + h_;
        runH = std::max(runH, s.height());
    }
    return y + runH;
}
