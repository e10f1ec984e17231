/*
 * Places its children without a QLayout. cells() does the arithmetic, heightForWidth takes the
 * lowest edge from it and resizeEvent applies its rectangles, so the height asked for fits the
 * children as placed. A row is as high as its tallest child, and the others keep their own height.
 * The grid becomes the children's parent and so owns them.
 */
#include "ui/parts/equal_grid.h"

#include <algorithm>
#include <cmath>

EqualGrid::EqualGrid(int perRow, QList<QWidget*> children, int gap, QWidget* parent)
    : KitWidget(parent), perRow_(std::max(1, perRow)), children_(std::move(children)), gap_(gap) {
    for (QWidget* c : std::as_const(children_)) c->setParent(this);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int EqualGrid::rows() const {
    // Rounds up: 5 children in rows of 2 give (5 + 1) / 2 = 3 rows, and no children give 0.
    return int((children_.size() + perRow_ - 1) / perRow_);
}

int EqualGrid::childHeight(QWidget* w, int width) const {
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::clamp(std::max(h, 0), w->minimumHeight(), w->maximumHeight());
}

QList<QRect> EqualGrid::cells(int width) const {
    QList<QRect> out;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double cellW = std::max(0.0, double(width - gap_ * (perRow_ - 1)) / perRow_);
    int top = 0;
    for (int r = 0; r < rows(); ++r) {
        int rowH = 0;
        for (int c = 0; c < perRow_; ++c) {
            const qsizetype i = qsizetype(r) * perRow_ + c;
            if (i < children_.size()) rowH = std::max(rowH, childHeight(children_[i], int(cellW)));
        }
        for (int c = 0; c < perRow_; ++c) {
            const qsizetype i = qsizetype(r) * perRow_ + c;
            if (i >= children_.size()) break;
            // Both edges are rounded, not the width, so errors do not add up: 320 wide with 3
            // cells and a gap of 8, cells are 101.33 wide and span 0 to 101, 109 to 211 and 219 to
            // 320.
            const int x0 = int(std::lround(c * (cellW + gap_)));
            const int x1 = int(std::lround(c * (cellW + gap_) + cellW));
            const int x = rtl ? width - x1 : x0;
            out.append(QRect(x, top, x1 - x0, childHeight(children_[i], int(cellW))));
        }
        top += rowH + gap_;
    }
    return out;
}

int EqualGrid::heightForWidth(int w) const {
    const auto all = cells(w);
    int bottom = 0;
    // QRect::bottom() is the last row inside the rectangle, hence the 1. The gap after the last
    // row is not counted.
    for (const QRect& r : all) bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QSize EqualGrid::sizeHint() const {
    return {320, heightForWidth(320)};
}
QSize EqualGrid::minimumSizeHint() const {
    return {0, 0};
}

void EqualGrid::resizeEvent(QResizeEvent*) {
    const auto all = cells(width());
    for (qsizetype i = 0; i < all.size(); ++i) children_[i]->setGeometry(all[i]);
}
