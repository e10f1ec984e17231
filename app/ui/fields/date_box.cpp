/*
 * Shows a date as text and, when pressed, runs the picker in a coroutine that reports the choice
 * through a callback.
 */
#include "ui/fields/date_box.h"

#include <QPointer>

#include "core/log/uncaught.h"
#include "ui/fields/pickers.h"

namespace {

// Takes its arguments by value so that they last while the picker is open. A cancelled picker
// gives no date, and the callback is not run.
QCoro::Task<> pick(QPointer<QWidget> box, QDate date, std::function<void(QDate)> onPicked,
                   std::optional<QDate> first, std::optional<QDate> last) {
    auto task = pickers::pickDate(box, date, first, last);
    const std::optional<QDate> picked = co_await task;
    if (picked && onPicked) onPicked(*picked);
}

}  // namespace

DateBox::DateBox(QDate date, std::function<void(QDate)> onPicked, bool enabled, std::optional<QDate> first,
                 std::optional<QDate> last, QWidget* parent)
    : PickBox(
          textOf(date), kCalendarIcon, enabled,
          [this, date, onPicked, first, last] {
              Uncaught::spawn(pick(QPointer<QWidget>(this), date, onPicked, first, last));
          },
          parent) {}

QString DateBox::textOf(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
