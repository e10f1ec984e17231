/*
 * Shows a time as two-digit hours and minutes and, on a tap, starts a coroutine that waits for the
 * time picker. The box keeps its own text; a choice is only reported through onPicked.
 */
#include "ui/fields/time_box.h"

#include <QPointer>

#include "core/log/uncaught.h"
#include "ui/fields/pickers.h"

namespace {

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Parameters are taken by value because the coroutine outlives the tap that started it. A
// dismissed picker gives no value, and onPicked is then not called.
QCoro::Task<> pick(QPointer<QWidget> box, QTime time, std::function<void(QTime)> onPicked) {
    auto task = pickers::pickTime(box, time);
    const std::optional<QTime> picked = co_await task;
    if (picked && onPicked) onPicked(*picked);
}

}  // namespace

TimeBox::TimeBox(QTime time, std::function<void(QTime)> onPicked, bool enabled, QWidget* parent)
    : PickBox(
          textOf(time), kClockIcon, enabled,
          [this, time, onPicked] { Uncaught::spawn(pick(QPointer<QWidget>(this), time, onPicked)); },
          parent) {}

QString TimeBox::textOf(QTime time) {
    return two(time.hour()) + u':' + two(time.minute());
}
