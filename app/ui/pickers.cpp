#include "ui/pickers.h"

#include <QCalendarWidget>
#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/l10n.h"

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

// The picked value is copied into `picked` when the dialog is accepted, before it goes away.
template <typename V>
QCoro::Task<std::optional<V>> run(QDialog* dlg, std::shared_ptr<std::optional<V>> picked) {
    QPointer<QDialog> guard(dlg);
    dlg->open();
    if (guard) co_await qCoro(dlg, &QDialog::finished);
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
    cal->setDateRange(first.value_or(defaultFirst()), last.value_or(defaultLast()));
    cal->setSelectedDate(clampInitial(initial, first, last));
    box->addWidget(cal);
    addButtons(dlg, box);
    auto picked = std::make_shared<std::optional<QDate>>();
    // Connected before the wait below, so it runs first when the dialog finishes.
    QObject::connect(dlg, &QDialog::finished, dlg, [picked, cal](int r) {
        if (r == QDialog::Accepted) *picked = cal->selectedDate();
    });
    QObject::connect(cal, &QCalendarWidget::activated, dlg, &QDialog::accept);
    auto task = run<QDate>(dlg, picked);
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
    auto picked = std::make_shared<std::optional<QTime>>();
    QObject::connect(dlg, &QDialog::finished, dlg, [picked, edit](int r) {
        if (r == QDialog::Accepted) *picked = edit->time();
    });
    auto task = run<QTime>(dlg, picked);
    co_return co_await task;
}

}  // namespace pickers
