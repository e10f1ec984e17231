#include "nuv_ui/controls/busy_ring.h"

#include <QPainter>
#include <QTimer>

#include "nuv_ui/theme/c.h"

namespace {

constexpr int kRingTickMs = 40;
constexpr int kRingStepDegrees = 12;
constexpr double kRingStroke = 3;
// Three quarters of the circle, so the gap that walks round reads as motion at any size.
constexpr int kRingSweepDegrees = 270;

}  // namespace

BusyRing::BusyRing(int side, QWidget* parent) : KitWidget(parent), turn_(new QTimer(this)) {
    setFixedSize(side, side);
    turn_->setInterval(kRingTickMs);
    connect(turn_, &QTimer::timeout, this, &BusyRing::_step);
}

bool BusyRing::_turning() const {
    return turn_->isActive();
}

int BusyRing::_angle() const {
    return angle_;
}

void BusyRing::_step() {
    // Clockwise: the start angle counts down.
    angle_ = (angle_ + 360 - kRingStepDegrees) % 360;
    update();
}

void BusyRing::showEvent(QShowEvent* e) {
    turn_->start();
    KitWidget::showEvent(e);
}

void BusyRing::hideEvent(QHideEvent* e) {
    turn_->stop();
    KitWidget::hideEvent(e);
}

void BusyRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = kRingStroke / 2 + 0.5;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(C::accent(), kRingStroke, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree.
    p.drawArc(ring, angle_ * 16, kRingSweepDegrees * 16);
}
