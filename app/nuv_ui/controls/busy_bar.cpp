#include "nuv_ui/controls/busy_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTimer>

#include "nuv_ui/theme/c.h"

namespace {

// One pass of the segment takes kBusyStepsPerPass ticks of kBusyTickMs.
constexpr int kBusyTickMs = 40;
constexpr int kBusyStepsPerPass = 40;
// The segment is a third of the bar; a pass runs it from just before the leading edge to just past
// the trailing one, so it starts a quarter into the pass, whole at the leading edge.
constexpr int kBusySegmentShare = 3;
constexpr int kBusyFirstStep = kBusyStepsPerPass / 4;
constexpr int kBusyHintWidth = 120;

// The bar fills every pixel it owns with one of two solid colours: Qt then paints nothing under it
// and each fill is a plain memory fill.
QColor busyOpaque(QColor c) {
    c.setAlpha(255);
    return c;
}

// Screen readers keep hearing a progress bar, as they did from the toolkit's own.
void busyInstallAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (key == QLatin1String(BusyBar::staticMetaObject.className()) && object &&
                object->isWidgetType())
                return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ProgressBar);
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace

BusyBar::BusyBar(int thickness, QWidget* parent)
    : KitWidget(parent), thickness_(thickness), tick_(kBusyFirstStep), steps_(new QTimer(this)) {
    busyInstallAccessible();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    steps_->setInterval(kBusyTickMs);
    connect(steps_, &QTimer::timeout, this, &BusyBar::_step);
}

QSize BusyBar::sizeHint() const {
    return {kBusyHintWidth, thickness_};
}

QSize BusyBar::minimumSizeHint() const {
    return {kBusySegmentShare, thickness_};
}

bool BusyBar::_moving() const {
    return steps_->isActive();
}

QRect BusyBar::_segment() const {
    const int length = width() / kBusySegmentShare;
    const int start = -length + tick_ * (width() + length) / kBusyStepsPerPass;
    QRect seg(start, 0, length, height());
    if (isRightToLeft()) seg.moveLeft(width() - start - length);
    return seg.intersected(rect());
}

void BusyBar::_step() {
    tick_ = (tick_ + 1) % kBusyStepsPerPass;
    update();
}

void BusyBar::showEvent(QShowEvent* e) {
    steps_->start();
    KitWidget::showEvent(e);
}

void BusyBar::hideEvent(QHideEvent* e) {
    steps_->stop();
    KitWidget::hideEvent(e);
}

void BusyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), busyOpaque(C::accentSoft()));
    const QRect seg = _segment();
    if (!seg.isEmpty()) p.fillRect(seg, busyOpaque(C::accent()));
}
