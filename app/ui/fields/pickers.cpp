#include "ui/fields/pickers.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/work_hours.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialog_wait.h"

namespace {

QLocale uiLocale() {
    return QLocale(L::lang());
}

// A dialog over the context's window, in the interface language and direction.
QDialog* makeDialog(QWidget* context, const QString& name) {
    auto* dlg = new QDialog(context ? context->window() : nullptr);
    dlg->setObjectName(name);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    dlg->setLocale(uiLocale());
    return dlg;
}

// The clinic's own days off in red, from its working hours (or the estimate of them already at
// hand, else its country's usual week); every other weekday in the ordinary ink. The calendar's
// own default marks Saturday and Sunday, which is wrong for most clinics.
void markDaysOff(QCalendarWidget* cal) {
    const MedEssentials& med = AppSession::med();
    const std::optional<WorkHours> hours =
        WorkHours::forClinicNow(med.hours, AppSession::clinicScope(), med.clinic.country);
    const QString days = hours ? hours->days : WorkHours::defaultDays(med.clinic.country);
    QTextCharFormat off;
    off.setForeground(C::danger());
    for (int i = 0; i < 7; ++i) {
        // The days run from Sunday; the calendar counts Monday as 1 and Sunday as 7.
        const auto weekday = static_cast<Qt::DayOfWeek>(i == 0 ? 7 : i);
        const bool works = i < days.size() && days[i] == u'1';
        cal->setWeekdayTextFormat(weekday, works ? QTextCharFormat() : off);
    }
}

void addButtons(QDialog* dlg, QVBoxLayout* box) {
    auto* buttons = new QDialogButtonBox(dlg);
    buttons->addButton(L::t(QStringLiteral("ok")), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("picker-ok"));
    buttons->addButton(L::t(QStringLiteral("cancel")), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("picker-cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    box->addWidget(buttons);
}

// Waits for the dialog; `read` takes the value as it is accepted, while the dialog still exists.
template <typename V>
QCoro::Task<std::optional<V>> run(QDialog* dlg, QObject* editor, std::function<V()> read) {
    auto picked = std::make_shared<std::optional<V>>();
    QObject::connect(dlg, &QDialog::accepted, editor, [picked, read] { *picked = read(); });
    auto closed = dialog_wait::openAndWait(dlg);
    co_await closed;
    co_return *picked;
}

}  // namespace

namespace pickers {

QDate defaultFirst() {
    return QDate(1900, 1, 1);
}
QDate defaultLast() {
    return QDate(2100, 1, 1);
}

QDate clampInitial(QDate initial, std::optional<QDate> first, std::optional<QDate> last) {
    const QDate lo = first.value_or(defaultFirst()), hi = last.value_or(defaultLast());
    if (initial < lo) return lo;
    if (initial > hi) return hi;
    return initial;
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, std::optional<QDate> first,
                                           std::optional<QDate> last) {
    QDialog* dlg = makeDialog(context, QStringLiteral("datePicker"));
    auto* box = new QVBoxLayout(dlg);
    auto* cal = new QCalendarWidget(dlg);
    cal->setObjectName(QStringLiteral("calendar"));
    cal->setLocale(uiLocale());
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);  // week numbers mean nothing to the desk
    cal->setDateRange(first.value_or(defaultFirst()), last.value_or(defaultLast()));
    cal->setSelectedDate(clampInitial(initial, first, last));
    markDaysOff(cal);
    box->addWidget(cal);
    addButtons(dlg, box);
    QObject::connect(cal, &QCalendarWidget::activated, dlg, &QDialog::accept);
    auto task = run<QDate>(dlg, cal, [cal] { return cal->selectedDate(); });
    co_return co_await task;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial) {
    QDialog* dlg = makeDialog(context, QStringLiteral("timePicker"));
    auto* box = new QVBoxLayout(dlg);
    auto* edit = new QTimeEdit(initial, dlg);
    edit->setObjectName(QStringLiteral("time"));
    // Left to right before the format is set: a right-to-left editor reverses its sections.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    box->addWidget(edit);
    addButtons(dlg, box);
    auto task = run<QTime>(dlg, edit, [edit] { return edit->time(); });
    co_return co_await task;
}

}  // namespace pickers
