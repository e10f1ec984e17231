/*
 * Asks for one company payment in a bottom sheet and returns it as an entry, or nothing when the
 * sheet is left without saving. ask() shows the form and waits; save() checks the amount and, once
 * it passes, calls onSaved_, which stores the entry and accepts the sheet. No request is sent from
 * here; that is left to the caller.
 */
#include "ui/pages/claims/claim_pay_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_box.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/claims/claim_parts.h"
#include "ui/pages/claims/claim_rules.h"

ClaimPaySheet::ClaimPaySheet(double remaining, std::function<void(ClaimPayEntry)> onSaved, QWidget* parent)
    : QWidget(parent), remaining_(remaining), onSaved_(std::move(onSaved)), date_(format::today().date()) {
    setObjectName(QStringLiteral("clmPaySheet"));
    QVBoxLayout* col =
        claim_parts::sheetColumn(this, L::t(QStringLiteral("clm.pay")),
                                 L::f(QStringLiteral("clm.remainingOf"), {claim_parts::money(remaining)}));
    // Starts at the full remaining amount, so a payment in full needs no typing.
    amount_ = claim_parts::entry(QStringLiteral("clmPayAmount"), format::fmtNum(remaining), 16, true);
    QPointer<ClaimPaySheet> self(this);
    pair_ = new QHBoxLayout;
    pair_->setSpacing(10);
    pair_->addWidget(new Labeled(L::t(QStringLiteral("due.amount")), amount_), 1);
    col->addLayout(pair_);
    // Appends to pair_, so it has to follow the amount for the date to come second.
    placeDay();
    reference_ = claim_parts::entry(QStringLiteral("clmPayRef"), {}, 60, false);
    col->addWidget(new Labeled(L::t(QStringLiteral("clm.ref")), reference_));
    note_ = claim_parts::entry(QStringLiteral("clmPayNote"), {}, 250, false);
    col->addWidget(new Labeled(L::t(QStringLiteral("ins.note")), note_));
    Btn* saveBtn = claim_parts::sheetButton(L::t(QStringLiteral("clm.pay")), BtnKind::success,
                                            QStringLiteral("clmPaySave"));
    saveBtn->setOnPressed([self] {
        if (self) Uncaught::spawn(self->save());
    });
    col->addWidget(saveBtn);
}

// Replaces the date field with one built from date_, at first and again after each pick.
void ClaimPaySheet::placeDay() {
    if (day_) {
        // A pick calls this from inside the old box's own callback, so the box is hidden now and
        // deleted only once control is back in the event loop.
        day_->hide();
        day_->deleteLater();
    }
    QPointer<ClaimPaySheet> self(this);
    // No day after today: a payment is recorded once it has arrived.
    auto* box = new DateBox(
        date_,
        [self](QDate picked) {
            if (!self) return;
            self->date_ = picked;
            self->placeDay();
        },
        true, QDate(1900, 1, 1), format::today().date());
    box->setObjectName(QStringLiteral("clmPayDate"));
    day_ = new Labeled(L::t(QStringLiteral("consent.date")), box);
    pair_->addWidget(day_, 1);
}

QCoro::Task<> ClaimPaySheet::save() {
    // A text that is no amount says so and names the field; a readable one out of range gets the
    // range.
    if (!AmountText::read(amount_->text())) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("clm.pay")),
                                               AmountText::refusal(L::t(QStringLiteral("due.amount"))));
        co_await telling;
        co_return;
    }
    // Like the refusal above, this one returns before onSaved_, so the sheet stays open with what
    // was typed.
    const std::optional<double> amount = claim_rules::amountWithin(amount_->text(), remaining_, true);
    if (!amount) {
        QCoro::Task<> telling =
            dialogs::alert(this, L::t(QStringLiteral("clm.pay")),
                           L::f(QStringLiteral("clm.payBad"), {claim_parts::money(remaining_)}));
        co_await telling;
        co_return;
    }
    onSaved_({*amount, date_, reference_->text().trimmed(), note_->text().trimmed()});
}

QCoro::Task<std::optional<ClaimPayEntry>> ClaimPaySheet::ask(QWidget* context, double remaining) {
    auto* sheet = new BottomSheet(context, QStringLiteral("clmPay"), [] { return C::coat(); });
    // Shared by the callback and this coroutine, so it stays valid whichever of them ends first.
    auto outcome = std::make_shared<std::optional<ClaimPayEntry>>();
    sheet->setContent(new ClaimPaySheet(remaining, [sheet, outcome](ClaimPayEntry entry) {
        *outcome = std::move(entry);
        sheet->accept();
    }));
    QCoro::Task<int> closing = dialog_wait::openAndWait(sheet);
    const int code = co_await closing;
    // The callback fills outcome before accepting, so an accepted sheet carries an entry.
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *outcome;
}
