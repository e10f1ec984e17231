/*
 * Draws a faint full ring with a stronger arc on it, which a timer turns while the widget is
 * shown.
 */
#include "ui/pages/sign_in/busy_spinner.h"

#include <QPainter>

#include "nuv_ui/theme/c.h"

BusySpinner::BusySpinner(int size, QWidget* parent) : KitWidget(parent) {
    setObjectName(QStringLiteral("busy-spinner"));
    setFixedSize(size, size);
    turn_.setInterval(40);
    connect(&turn_, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms make a full turn in 30 ticks, or 1.2 seconds.
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent* e) {
    turn_.start();
    KitWidget::showEvent(e);
}

void BusySpinner::hideEvent(QHideEvent* e) {
    turn_.stop();
    KitWidget::hideEvent(e);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(2.0, width() / 9.0);
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = C::accent();
    track.setAlphaF(0.18);
    p.setPen(QPen(track, pen));
    p.drawEllipse(r);
    p.setPen(QPen(C::accent(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt takes sixteenths of a degree, counted counter-clockwise, so the minus makes the arc turn
    // clockwise.
    p.drawArc(r, -angle_ * 16, 100 * 16);
}
