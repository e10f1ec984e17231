/*
 * Keeps widgets only for the rows near the visible part of a tall column. The full height is set
 * from the start, while rebuild() makes, reuses or deletes row widgets for a window around the
 * scroll offset. The window normally moves in steps of kPage, so most small scrolls change
 * nothing; next() handles the first frames, when building is put off.
 */
#include "ui/pages/book/windowed_column.h"

#include <QTimer>
#include <cmath>

WindowedColumn::WindowedColumn(QList<BookRow> rows, int height, int viewport, QScrollBar* controller,
                               int waitFrames, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), height_(height), viewport_(viewport), wait_(waitFrames) {
    setFixedHeight(height_);
    listen(controller);
    page_ = currentPage();
    rebuild();
    next();
}

void WindowedColumn::setColumn(QList<BookRow> rows, int height, int viewport, QScrollBar* controller) {
    rows_ = std::move(rows);
    height_ = height;
    viewport_ = viewport;
    setFixedHeight(height_);
    // Connecting again to the same bar is needless; a different one must first drop the old
    // connection, or both would drive the column.
    if (controller != controller_) listen(controller);
    page_ = currentPage();
    // New rows replace the old ones whole: the old boxes may show other appointments.
    qDeleteAll(built_);
    built_.clear();
    rebuild();
}

void WindowedColumn::listen(QScrollBar* controller) {
    disconnect(listening_);
    controller_ = controller;
    if (controller) listening_ = connect(controller, &QScrollBar::valueChanged, this, [this] { onScroll(); });
}

int WindowedColumn::offset() const {
    return controller_ ? controller_->value() : 0;
}

int WindowedColumn::currentPage() const {
    return controller_ ? static_cast<int>(std::floor(static_cast<double>(offset()) / kPage)) : 0;
}

// One step per frame: the wait count is spent first, then one frame follows the exact offset.
void WindowedColumn::next() {
    // With `this` as context, the pending call is dropped if the column is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (wait_ < 1) {
            if (follow_) {
                follow_ = false;
                rebuild();
            }
            return;
        }
        --wait_;
        rebuild();
        next();
    });
}

void WindowedColumn::onScroll() {
    if (currentPage() == page_) return;
    // Child widgets are not made or deleted in the middle of a paint. The page is read again in
    // the delayed call, since the bar may have moved on by then.
    if (paintingActive()) {
        QTimer::singleShot(0, this, [this] {
            page_ = currentPage();
            rebuild();
        });
        return;
    }
    page_ = currentPage();
    rebuild();
}

void WindowedColumn::resizeEvent(QResizeEvent*) {
    // Only the width follows the column; heights come from the rows.
    for (QWidget* w : std::as_const(built_)) w->resize(width(), w->height());
}

void WindowedColumn::rebuild() {
    ++builds_;
    QMap<int, QWidget*> keep;
    // While frames are still to be waited for, `keep` stays empty and no row is built.
    if (wait_ <= 0) {
        // The paged window runs from one page before the current one to two after it plus the
        // viewport, so wherever the offset lies within its page, at least a page is ready on both
        // sides.
        const int a = follow_ ? offset() - kFollowMargin : (page_ - 1) * kPage;
        const int b = follow_ ? offset() + viewport_ + kFollowMargin : (page_ + 2) * kPage + viewport_;
        int y = 0;
        for (int i = 0; i < rows_.size(); ++i) {
            const BookRow& row = rows_[i];
            const int h = row.height;
            // A row that only touches the window's edge is left out, and one without `make` just
            // takes up its height.
            if (row.make && y + h > a && y < b) {
                // Taking a widget out of `built_` reuses it and leaves behind just those that fell
                // outside the window, which are deleted after the loop.
                QWidget* w = built_.take(i);
                if (!w) {
                    w = row.make(this);
                    w->show();
                }
                w->setGeometry(0, y, width(), h);
                keep.insert(i, w);
            }
            y += h;
        }
    }
    qDeleteAll(built_);
    built_ = keep;
}
