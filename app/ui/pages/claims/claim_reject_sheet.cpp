/*
 * Collects one rejection entry for a bill in a bottom sheet and hands it back to the caller. The
 * constructor fills the controls from the line, save() checks the typed amount and passes a
 * finished entry to onSaved_, and ask() wraps both: its callback stores the entry in a shared slot
 * and accepts the sheet, which ends the wait and lets ask() return the slot. A refused amount
 * raises an alert and does not call onSaved_, so the sheet stays open.
 */
#include "ui/pages/claims/claim_reject_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/claims/claim_parts.h"
#include "ui/pages/claims/claim_rules.h"
#include "ui/parts/band_seg.h"

// The choice starts on the write-off side when the line has a written-off amount above 0, and on
// the patient's side otherwise.
ClaimRejectSheet::ClaimRejectSheet(const Js& line, std::function<void(ClaimRejectEntry)> onSaved,
                                   QWidget* parent)
    : QWidget(parent),
      claimed_(line.d(QStringLiteral("claimed"))),
      onSaved_(std::move(onSaved)),
      toPatient_(!(line.d(QStringLiteral("writtenOff")) > 0)) {
    setObjectName(QStringLiteral("clmRejectSheet"));
    const QString summary = format::joinDot(
        {format::ownRun(line.s(QStringLiteral("patient"))), format::ltrRun(line.s(QStringLiteral("at"))),
         L::f(QStringLiteral("clm.claimedOf"), {claim_parts::money(claimed_)})});
    QVBoxLayout* col = claim_parts::sheetColumn(this, L::t(QStringLiteral("clm.reject")), summary);
    // An earlier rejection may sit in either field, so their sum prefills the box whichever choice
    // was made: moved 20 and writtenOff 0 give 20.
    const double rejected = line.d(QStringLiteral("moved")) + line.d(QStringLiteral("writtenOff"));
    amount_ = claim_parts::entry(QStringLiteral("clmRejAmount"), format::fmtNum(rejected), 16, true);
    amount_->setFixedWidth(140);
    note_ = claim_parts::entry(QStringLiteral("clmRejNote"), line.s(QStringLiteral("note")), 250, false);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(new Labeled(L::t(QStringLiteral("clm.rejAmount")), amount_));
    pair->addWidget(new Labeled(L::t(QStringLiteral("clm.rejWhy")), note_), 1);
    col->addLayout(pair);
    QPointer<ClaimRejectSheet> self(this);
    // Index 0 is the patient and 1 the write-off in the labels, the starting index, the callback
    // and the object names alike; a new order has to change all four.
    auto* seg = new BandSeg(
        {L::t(QStringLiteral("clm.toPatient")), L::t(QStringLiteral("clm.writeOff"))}, toPatient_ ? 0 : 1,
        [self](int i) {
            if (self) self->choose(i == 0);
        },
        {QStringLiteral("clmRejPatient"), QStringLiteral("clmRejOff")}, true);
    seg->setObjectName(QStringLiteral("clmRejChoice"));
    col->addWidget(seg, 0, Qt::AlignLeading);
    hint_ = claim_parts::text({}, [] { return T::reg(12.5, C::muted()); });
    hint_->setObjectName(QStringLiteral("clmRejHint"));
    col->addWidget(hint_);
    // Has to come after hint_ is made, because choose() writes its text; this call gives the hint
    // its first wording.
    choose(toPatient_);
    Btn* saveBtn = claim_parts::sheetButton(L::t(QStringLiteral("med.save")), BtnKind::primary,
                                            QStringLiteral("clmRejSave"));
    saveBtn->setOnPressed([self] {
        if (self) Uncaught::spawn(self->save());
    });
    col->addWidget(saveBtn);
}

void ClaimRejectSheet::choose(bool toPatient) {
    toPatient_ = toPatient;
    hint_->setText(
        L::t(toPatient ? QStringLiteral("clm.toPatientHint") : QStringLiteral("clm.writeOffHint")));
}

QCoro::Task<> ClaimRejectSheet::save() {
    // A text that is no amount says so and names the field; a readable one out of range gets the
    // range.
    if (!AmountText::read(amount_->text())) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("clm.reject")),
                                               AmountText::refusal(L::t(QStringLiteral("clm.rejAmount"))));
        co_await telling;
        co_return;
    }
    // With `positive` false a rejection of 0 is accepted. The ceiling is the claimed amount: for
    // 100 claimed, 100 passes and 100.01 is refused.
    const std::optional<double> amount = claim_rules::amountWithin(amount_->text(), claimed_, false);
    if (!amount) {
        QCoro::Task<> telling =
            dialogs::alert(this, L::t(QStringLiteral("clm.reject")),
                           L::f(QStringLiteral("clm.rejBad"), {claim_parts::money(claimed_)}));
        co_await telling;
        co_return;
    }
    // Last step, with no member used after it, since the callback from ask() closes the sheet.
    onSaved_({*amount, toPatient_, note_->text().trimmed()});
}

QCoro::Task<std::optional<ClaimRejectEntry>> ClaimRejectSheet::ask(QWidget* context, Js line) {
    auto* sheet = new BottomSheet(context, QStringLiteral("clmReject"), [] { return C::coat(); });
    // Shared by this coroutine and the sheet's callback, so the slot lasts as long as either of
    // them holds it.
    auto outcome = std::make_shared<std::optional<ClaimRejectEntry>>();
    sheet->setContent(new ClaimRejectSheet(line, [sheet, outcome](ClaimRejectEntry entry) {
        *outcome = std::move(entry);
        // The slot is filled before this call, because accepting ends the wait below and the slot
        // is read next.
        sheet->accept();
    }));
    QCoro::Task<int> closing = dialog_wait::openAndWait(sheet);
    const int code = co_await closing;
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *outcome;
}
