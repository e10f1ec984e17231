/*
 * Turns mouse and key input into one action. A left press inside shape() arms the widget, and a
 * release inside it runs the action; Space, Return and Enter run it at once. Whether an action is
 * set decides cursor, focus and hover together, so setOnTap() is the place to switch the widget on
 * or off.
 */
#include "nuv_ui/controls/kit_tap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "nuv_ui/theme/c.h"

KitTap::KitTap(QWidget* parent) : KitWidget(parent) {
    // Puts the cursor, focus policy and hover attribute into their state without an action.
    setOnTap({});
}

void KitTap::setOnTap(std::function<void()> action) {
    action_ = std::move(action);
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, bool(action_));
    update();
}

QPainterPath KitTap::shape() const {
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void KitTap::paintHighlight(QPainter& p) const {
    if (!highlighted()) return;
    QColor c = C::ink();
    c.setAlphaF(pressed_ ? 0.12 : 0.04);
    p.save();
    // Set between save() and restore(), so the caller's own hints come back afterwards.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), c);
    p.restore();
}

void KitTap::run() {
    // The release handler checks only pressed_, so the action may have been cleared since the
    // press.
    if (!action_) return;
    // The action may replace this widget's action or delete the widget: run a copy.
    auto action = action_;
    emit tapped();
    action();
}

void KitTap::mousePressEvent(QMouseEvent* e) {
    if (action_ && e->button() == Qt::LeftButton && shape().contains(e->position())) {
        pressed_ = true;
        update();
        e->accept();
        return;
    }
    KitWidget::mousePressEvent(e);
}

void KitTap::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ && e->button() == Qt::LeftButton) {
        // Cleared before run(), as the action may delete this widget and no member may be touched
        // after it.
        pressed_ = false;
        update();
        // Letting go outside the shape cancels the tap.
        if (shape().contains(e->position())) run();
        e->accept();
        return;
    }
    KitWidget::mouseReleaseEvent(e);
}

void KitTap::keyPressEvent(QKeyEvent* e) {
    if (action_ && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        run();
        return;
    }
    KitWidget::keyPressEvent(e);
}

void KitTap::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    KitWidget::enterEvent(e);
}

void KitTap::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    KitWidget::leaveEvent(e);
}
