/*
 * Turns mouse, pen and touch events into calls on a SignatureController and paints the strokes it
 * holds. An event goes from event() through takePointer() to takePoint(), which gives the
 * controller the pointer's id, its position and the surface's size. The controller's signals come
 * back as repaints: a paint first brings the cached picture up to date, then draws the unfinished
 * strokes over it. The controller is held weakly; once it has gone, pointers are still swallowed
 * and just the backdrop is painted.
 */
#include "ui/signature/signature_ink.h"

#include <QEvent>
#include <QEventPoint>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <algorithm>
#include <optional>

#include "ui/signature/signature_controller.h"

namespace {

// One number per pointer: the device and its point, so the mouse and a finger never match.
qint64 inkPointerId(const QPointerEvent* e, const QEventPoint& point) {
    // The device sits above bit 20 and the point's id below it: device 3 with point 1 gives
    // 3145728 ^ 1 = 3145729. An event without a device counts as device 0.
    const qint64 device = e->pointingDevice() ? e->pointingDevice()->systemId() : 0;
    return (device << 20) ^ qint64(point.id());
}

}  // namespace

SignatureInk::SignatureInk(SignatureController* controller, std::function<void()> changed,
                           std::function<void(QPainter&)> backdrop, QWidget* parent)
    : QWidget(parent), controller_(controller), changed_(std::move(changed)), backdrop_(std::move(backdrop)) {
    // Without this Qt offers a finger as synthesized mouse events, which event() drops, so touch
    // would draw nothing.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TabletTracking);
    setCursor(Qt::CrossCursor);
    connect(controller, &SignatureController::changed, this, qOverload<>(&QWidget::update));
    connect(controller, &SignatureController::pointAdded, this, &SignatureInk::updateTail);
}

bool SignatureInk::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            // Mouse events made from a touch or a pen would draw the same stroke twice.
            if (mouse->source() != Qt::MouseEventNotSynthesized) return true;
            // Presses and releases of other buttons are swallowed. Moves are exempt because Qt
            // reports NoButton for them, so this test would drop every drag.
            if (mouse->type() != QEvent::MouseMove && mouse->button() != Qt::LeftButton) return true;
            return takePointer(mouse);
        }
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return takePointer(static_cast<QPointerEvent*>(e));
        case QEvent::TouchCancel:
            // A cancel ends the whole touch sequence, so its stroke ends like a lift.
            if (controller_)
                if (const std::optional<qint64> active = controller_->_active())
                    controller_->_up(*active, changed_);
            e->accept();
            return true;
        case QEvent::Wheel:
            // Signing is not a place to scroll the page from.
            e->accept();
            return true;
        default:
            return QWidget::event(e);
    }
}

bool SignatureInk::takePointer(QPointerEvent* e) {
    // An accepted TouchBegin is what makes Qt send the rest of that touch here, so this comes
    // before the controller check.
    e->accept();
    if (!controller_) return true;
    for (const QEventPoint& point : e->points()) takePoint(e, point);
    return true;
}

void SignatureInk::takePoint(QPointerEvent* e, const QEventPoint& point) {
    const qint64 id = inkPointerId(e, point);
    const QSizeF pad(size());
    switch (point.state()) {
        case QEventPoint::Pressed:
            controller_->_down(id, point.position(), pad);
            break;
        case QEventPoint::Updated:
            controller_->_move(id, point.position(), pad);
            break;
        case QEventPoint::Released:
            controller_->_up(id, changed_);
            break;
        default:
            // A finger at rest.
            break;
    }
}

void SignatureInk::redraw() {
    // The key knows nothing of the backdrop: update() alone would find it unchanged and paint the
    // old picture.
    cacheKey_.reset();
    update();
}

qsizetype SignatureInk::finishedCount() const {
    // Capped at the strokes that exist, so a baked count of 3 with 2 strokes left gives 2 and the
    // callers' mid() stays in range.
    return controller_ ? std::min<qsizetype>(controller_->_bakedCount(), controller_->strokes().size()) : 0;
}

QPointF SignatureInk::scale() const {
    const QSizeF space = controller_ ? controller_->space() : QSizeF();
    // An empty space would mean dividing by zero, so it counts as 1:1. Otherwise each axis has its
    // own factor: ink from a 400x200 space on an 800x300 surface gets (2, 1.5).
    if (space.isEmpty()) return QPointF(1, 1);
    return QPointF(width() / space.width(), height() / space.height());
}

void SignatureInk::updateTail() {
    // last() needs a non-empty list; with no stroke to take it from, the whole surface is
    // repainted.
    if (!controller_ || controller_->strokes().isEmpty()) return update();
    const SignatureStroke& last = controller_->strokes().last();
    const QPointF s = scale();
    // The last curve runs from the midpoint before the previous point to the new point.
    QRectF tail;
    for (qsizetype i = std::max<qsizetype>(0, last.size() - 3); i < last.size(); ++i)
        tail |= QRectF(last[i].x() * s.x(), last[i].y() * s.y(), 0, 0);
    const double pad = SignatureController::kScreenWidth + 2;
    update(tail.normalized().adjusted(-pad, -pad, pad, pad).toAlignedRect());
}

void SignatureInk::refreshCache() {
    const qsizetype finished = finishedCount();
    // The image's cacheKey() changes when the baked raster is replaced or altered, so new ink is
    // noticed even at the same size and stroke count.
    const CacheKey key{size(), devicePixelRatioF(), controller_ ? controller_->_baked().cacheKey() : 0,
                       finished};
    if (cacheKey_ == key) return;
    cacheKey_ = key;
    // Sized in device pixels but painted in widget coordinates: 300x150 at ratio 2 makes 600x300
    // pixels.
    cache_ = QPixmap(size() * key.ratio);
    cache_.setDevicePixelRatio(key.ratio);
    cache_.fill(Qt::transparent);
    QPainter p(&cache_);
    if (backdrop_) backdrop_(p);
    // The count is also 0 when the controller has gone, so the code below can use it unchecked.
    if (finished == 0) return;
    const QImage& baked = controller_->_baked();
    if (!baked.isNull() && controller_->_bakedSize() == QSizeF(size())) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), baked);
        return;
    }
    // At another size the strokes are drawn again rather than the raster stretched.
    const QPointF s = scale();
    SignatureController::_paintStrokes(p, controller_->strokes().mid(0, finished),
                                       QColor::fromRgba(SignatureController::kInk),
                                       SignatureController::kScreenWidth, s.x(), s.y());
}

void SignatureInk::paintEvent(QPaintEvent*) {
    refreshCache();
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
    if (!controller_) return;
    const qsizetype finished = finishedCount();
    const QList<SignatureStroke>& strokes = controller_->strokes();
    // With 3 finished strokes out of 4, the cache holds the first three and mid(3) below yields
    // the one still being drawn.
    if (strokes.size() <= finished) return;
    const QPointF s = scale();
    SignatureController::_paintStrokes(p, strokes.mid(finished), QColor::fromRgba(SignatureController::kInk),
                                       SignatureController::kScreenWidth, s.x(), s.y());
}
