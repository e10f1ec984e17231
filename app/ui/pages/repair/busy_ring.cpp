#include "ui/pages/repair/busy_ring.h"

#include <QPainter>

#include "nuv_ui/theme/c.h"

BusyRing::BusyRing(int side, double stroke, QWidget* parent) : KitWidget(parent), stroke_(stroke) {
    setObjectName(QStringLiteral("busy-ring"));
    setFixedSize(side, side);
    tick_.setInterval(33);
    connect(&tick_, &QTimer::timeout, this, [this] {
        turn_ = (turn_ + 12) % 360;
        update();
    });
}

void BusyRing::showEvent(QShowEvent* e) {
    // Only a ring on screen turns: a hidden one costs no timer ticks.
    tick_.start();
    KitWidget::showEvent(e);
}

void BusyRing::hideEvent(QHideEvent* e) {
    tick_.stop();
    KitWidget::hideEvent(e);
}

void BusyRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = stroke_ / 2 + 0.5;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen track(C::lineSoft(), stroke_);
    p.setPen(track);
    p.drawEllipse(ring);
    QPen arc(C::accent(), stroke_, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // Angles in sixteenths of a degree; a quarter-and-a-bit arc that walks round.
    p.drawArc(ring, -turn_ * 16, 100 * 16);
}
