/*
 * Lays equal cells on a tall canvas inside a scroll area and builds only those near the viewport.
 * setCount sizes the canvas for all rows; fill, run after a scroll, a resize or a new count, drops
 * the cells that left the range and makes the missing ones. The cells_ hash, keyed by index,
 * records what is built.
 */
#include "ui/billing/lazy_grid.h"

#include <QResizeEvent>
#include <QScrollBar>

LazyGrid::LazyGrid(int columns, int cellHeight, std::function<QWidget*(int)> make, QWidget* parent)
    : QScrollArea(parent), columns_(qMax(1, columns)), cellHeight_(cellHeight), make_(std::move(make)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("lazyGridCanvas"));
    setWidget(canvas_);
    // Set after setWidget, which turns it on: the cells sit on the page's own background.
    canvas_->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

void LazyGrid::dropAll() {
    for (QWidget* w : std::as_const(cells_)) {
        // Hidden at once, because deleteLater frees the cell only after control returns to the
        // event loop.
        w->hide();
        w->deleteLater();
    }
    cells_.clear();
}

void LazyGrid::setCount(int count) {
    dropAll();
    count_ = count;
    const int rows = (count_ + columns_ - 1) / columns_;
    // Ten cells in 4 columns need (10 + 3) / 4 = 3 rows; at cell height 128 the canvas is 24 + 384
    // + 20 = 428 tall.
    canvas_->resize(viewport()->width(), 2 * kPadding + rows * cellHeight_ + qMax(0, rows - 1) * kGap);
    verticalScrollBar()->setValue(0);
    fill();
}

void LazyGrid::refreshCell(int index) {
    if (QWidget* old = cells_.take(index)) {
        old->hide();
        old->deleteLater();
    }
    fill();
}

QRect LazyGrid::cellRect(int index) const {
    const int width = (canvas_->width() - 2 * kPadding - (columns_ - 1) * kGap) / columns_;
    const int row = index / columns_;
    int col = index % columns_;
    // Mirrors the column: with 4 columns, index 1 moves from column 1 to column 2.
    if (layoutDirection() == Qt::RightToLeft) col = columns_ - 1 - col;
    return {kPadding + col * (width + kGap), kPadding + row * (cellHeight_ + kGap), width, cellHeight_};
}

void LazyGrid::fill() {
    const int top = verticalScrollBar()->value();
    const int rowStep = cellHeight_ + kGap;
    // With cells 128 high the step is 138, so at top 300 this gives 288 / 138 - 1 = 1, one row
    // above the first in view.
    const int firstRow = qMax(0, (top - kPadding) / rowStep - 1);
    const int lastRow = (top + viewport()->height()) / rowStep + 1;
    const int first = firstRow * columns_;
    const int last = qMin(count_ - 1, (lastRow + 1) * columns_ - 1);
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            it.value()->deleteLater();
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        // w refers into the hash, so make_ must not add or drop cells of this grid while it runs.
        QWidget*& w = cells_[i];
        if (!w) {
            w = make_(i);
            w->setParent(canvas_);
        }
        w->setGeometry(cellRect(i));
        w->show();
    }
}

void LazyGrid::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    if (canvas_->width() != viewport()->width()) {
        const int rows = (count_ + columns_ - 1) / columns_;
        canvas_->resize(viewport()->width(), 2 * kPadding + rows * cellHeight_ + qMax(0, rows - 1) * kGap);
    }
    fill();
}
