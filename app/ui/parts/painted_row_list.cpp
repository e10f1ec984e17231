/*
 * Turns the row heights a subclass gives into positions, and uses the same positions for painting,
 * hit testing and row rectangles. Two caches hold them: total heights per width for the layout,
 * and each row's top and bottom at the present width. Mouse, key and focus events move the
 * pressed, hovered and current indexes, where -1 means no row, and repaint the rows they touch. A
 * subclass whose heights change has to call rowsChanged, or the kept measures go on being used.
 */
#include "ui/parts/painted_row_list.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

#include "nuv_ui/theme/c.h"
#include "ui/parts/painted_row_list_accessible.h"

PaintedRowList::PaintedRowList(int gap, std::function<void(int)> onTap, QWidget* parent)
    : KitWidget(parent), gap_(gap), onTap_(std::move(onTap)) {
    painted_row_list_accessible::install();
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
}

void PaintedRowList::rowsChanged() {
    heights_.clear();
    spansWidth_ = -1;
    updateGeometry();
}

// Three rows of 40 with a gap of 8 give 120 + 16 = 136. An empty list gives 0, since max keeps the
// number of gaps from falling to -1.
int PaintedRowList::heightForWidth(int w) const {
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    int h = 0;
    const int n = count();
    for (int i = 0; i < n; ++i) h += rowHeight(i, w);
    h += gap_ * std::max(0, n - 1);
    heights_.insert(w, h);
    return h;
}

// Measured on first need and kept while the width stays; -1 equals no widget width and so forces a
// new pass. Rows of 40 with a gap of 8 give 0-40, 48-88, 96-136, each bottom exclusive.
const std::vector<std::pair<int, int>>& PaintedRowList::spans() const {
    if (spansWidth_ == width()) return spans_;
    spans_.clear();
    const int n = count();
    spans_.reserve(n);
    int y = 0;
    for (int i = 0; i < n; ++i) {
        const int h = rowHeight(i, width());
        spans_.emplace_back(y, y + h);
        y += h + gap_;
    }
    spansWidth_ = width();
    return spans_;
}

QRect PaintedRowList::rowRect(int index) const {
    if (index < 0 || index >= count()) return {};
    const auto [top, bottom] = spans()[index];
    return QRect(0, top, width(), bottom - top);
}

QPainterPath PaintedRowList::rowShape(const QRectF& box) const {
    QPainterPath path;
    path.addRect(box);
    return path;
}

// The binary search relies on the bottoms never decreasing down the list. With spans 0-40 and
// 48-88, y = 44 finds the second row but lies above its top, so the answer is -1.
int PaintedRowList::rowAt(const QPoint& at) const {
    const auto& s = spans();
    // The first row whose bottom lies below the point is the only one that may hold it.
    const auto it = std::upper_bound(s.begin(), s.end(), at.y(),
                                     [](int y, const std::pair<int, int>& span) { return y < span.second; });
    if (it == s.end() || at.y() < it->first) return -1;
    const int index = static_cast<int>(it - s.begin());
    return rowShape(QRectF(rowRect(index))).contains(QPointF(at)) ? index : -1;
}

void PaintedRowList::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const auto& s = spans();
    const QRect exposed = e->rect();
    // Starts at the first row that reaches below the exposed top. QRect::bottom() is the last
    // pixel line inside the rectangle, hence the <= in the loop.
    auto it = std::upper_bound(s.begin(), s.end(), exposed.top(),
                               [](int y, const std::pair<int, int>& span) { return y < span.second; });
    for (; it != s.end() && it->first <= exposed.bottom(); ++it) {
        const int index = static_cast<int>(it - s.begin());
        const QRectF box(0, it->first, width(), it->second - it->first);
        const bool lit = index == hovered_ || (index == current_ && keyed_ && hasFocus());
        if (tappable() && (index == pressed_ || lit)) {
            QColor c = C::ink();
            c.setAlphaF(index == pressed_ ? 0.12 : 0.04);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(rowShape(box), c);
            p.restore();
        }
        p.save();
        paintRow(p, index, box);
        p.restore();
    }
}

void PaintedRowList::updateRow(int index) {
    if (index >= 0 && index < count()) update(rowRect(index));
}

void PaintedRowList::tapRow(int index) {
    if (index < 0 || index >= count() || !onTap_) return;
    // The action may rebuild the card and delete this list: it runs on a copy.
    const auto action = onTap_;
    action(index);
}

void PaintedRowList::mousePressEvent(QMouseEvent* e) {
    const int index = e->button() == Qt::LeftButton && tappable() ? rowAt(e->position().toPoint()) : -1;
    if (index < 0) {
        KitWidget::mousePressEvent(e);
        return;
    }
    pressed_ = index;
    keyed_ = false;
    updateRow(index);
    setCurrent(index, false);
    e->accept();
}

void PaintedRowList::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ < 0 || e->button() != Qt::LeftButton) {
        KitWidget::mouseReleaseEvent(e);
        return;
    }
    // The press is cleared before the tap and tapRow comes last, because the action may delete the
    // list. A release over another row or a gap runs nothing.
    const int index = pressed_;
    pressed_ = -1;
    updateRow(index);
    e->accept();
    if (rowAt(e->position().toPoint()) == index) tapRow(index);
}

void PaintedRowList::mouseMoveEvent(QMouseEvent* e) {
    setHovered(tappable() ? rowAt(e->position().toPoint()) : -1);
    KitWidget::mouseMoveEvent(e);
}

void PaintedRowList::leaveEvent(QEvent* e) {
    setHovered(-1);
    KitWidget::leaveEvent(e);
}

void PaintedRowList::setHovered(int index) {
    if (index == hovered_) return;
    updateRow(hovered_);
    hovered_ = index;
    updateRow(hovered_);
    if (index >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void PaintedRowList::setCurrent(int index, bool reveal) {
    // An index out of range is ignored, so with three rows Down on row 2 asks for 3 and the row
    // stays.
    if (index < 0 || index >= count() || index == current_) return;
    updateRow(current_);
    current_ = index;
    updateRow(current_);
    // Keyboard focus stays on this one widget while the row changes, so the move is announced by
    // an event naming the row as a child.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent moved(this, QAccessible::Focus);
        moved.setChild(current_);
        QAccessible::updateAccessibility(&moved);
    }
    if (!reveal) return;
    const QRect r = rowRect(current_);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QPoint middle = mapTo(area->widget(), r.center());
            // The margins are half the row's size around its centre: a row of 300 by 40 asks for
            // 150 and 20.
            area->ensureVisible(middle.x(), middle.y(), r.width() / 2, r.height() / 2);
            break;
        }
}

void PaintedRowList::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyed_ = true;
            // Repainted before the move, since at either end setCurrent returns early and the
            // highlight keyed_ has just allowed would not appear.
            updateRow(current_);
            setCurrent(current_ + (e->key() == Qt::Key_Up ? -1 : 1), true);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            tapRow(current_);
            return;
        default:
            KitWidget::keyPressEvent(e);
    }
}

void PaintedRowList::focusInEvent(QFocusEvent* e) {
    // The scroll area brings a list reached by Tab into view; a click leaves the view where it is.
    if (current_ < 0) setCurrent(0, false);
    keyed_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    updateRow(current_);
    KitWidget::focusInEvent(e);
}

void PaintedRowList::focusOutEvent(QFocusEvent* e) {
    updateRow(current_);
    KitWidget::focusOutEvent(e);
}

void PaintedRowList::resizeEvent(QResizeEvent* e) {
    spansWidth_ = -1;
    KitWidget::resizeEvent(e);
}
