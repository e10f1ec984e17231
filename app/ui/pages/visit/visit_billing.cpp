#include "ui/pages/visit/visit_billing.h"

#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <utility>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "sync/sync_service.h"
#include "ui/fields/amount_prompt.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/veil_hold.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/visit/visit_bill_rules.h"
#include "ui/pages/visit/visit_charges.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/record_watch.h"

namespace {

QString billT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// The sync a bill or a payment waits for, when online. Its outcome is not told here: what did not go
// stays in the outbox and the state line says so.
QCoro::Task<> billSyncOnline(bool online) {
    if (!online) co_return;
    QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
    co_await syncing;
}

}  // namespace

VisitBilling::VisitBilling(VisitPage* page) : QObject(page), page_(page) {}

VisitBilling::Hold::Hold(VisitBilling* billing) : billing_(billing) {
    billing->acting_ = true;
    emit billing->changed();
}

VisitBilling::Hold::~Hold() {
    if (!billing_) return;
    billing_->acting_ = billing_->awaiting_ = false;
    emit billing_->changed();
}

QCoro::Task<> VisitBilling::issue() {
    if (acting_) co_return;
    QPointer<VisitBilling> self(this);
    const Hold held(this);
    const QString title = billT("med.billIssue");
    auto checking = page_->moneyRead();
    const bool readable = co_await checking;
    if (!self || !readable) co_return;
    page_->collect();
    if (page_->visit_.Charges.isEmpty() || page_->visit_.chargesTotal() <= 0) {
        auto telling = dialogs::alert(page_, title, billT("med.billNoCharges"));
        co_await telling;
        co_return;
    }
    const bool onlineOnly = AppSession::med().billOnlineOnly;
    if (onlineOnly && AppSession::offline()) {
        // The message says the visit and its charges are kept: they are, before it shows.
        auto saving = saveFirst();
        const bool saved = co_await saving;
        if (!self || !saved) co_return;
        auto counting = SyncService::refreshPending();
        co_await counting;
        if (!self) co_return;
        page_->redrawSoon();
        auto telling = dialogs::alert(page_, title, billT("med.billOnline"));
        co_await telling;
        co_return;
    }
    const std::optional<InsCover> cover =
        MedStore::payerOf(page_->visit_, &page_->patient_, page_->visit_.VisitDate);
    const SplitOut split = MedStore::splitOf(page_->visit_.Charges, cover);
    auto asking =
        dialogs::confirm(page_, title, visit_bill_rules::issueQuestion(cover.has_value(), split, approval_));
    const bool yes = co_await asking;
    if (!self || !yes) co_return;
    auto saving = saveFirst();
    const bool saved = co_await saving;
    if (!self || !saved) co_return;
    // On a copy: the editor may close while the store works.
    MedVisit queued = page_->visit_;
    auto queueing = MedStore::queueBill(queued, approval_);
    co_await queueing;
    if (!self) co_return;
    auto reading = readBack();
    co_await reading;
    if (!self) co_return;
    // The rows lock now, before the invoice number comes.
    page_->redrawSoon();
    auto syncing = syncThenReadBack();
    co_await syncing;
    if (!self) co_return;
    if (page_->visit_.BillIid > 0 && onlineOnly) {
        // The line shows the invoice number under the print screen.
        emit changed();
        auto printing = openInvoice();
        co_await printing;
    }
}

QCoro::Task<> VisitBilling::takePayment() {
    if (acting_) co_return;
    QPointer<VisitBilling> self(this);
    const Hold held(this);
    const QString title = billT("med.billPay");
    const double due = visit_bill_rules::payableDue(page_->visit_);
    // The window repaints under the closing prompt once the payment and its sync are on their way,
    // so that the repaint runs while the worker and the server answer.
    VeilHold veiled;
    dialogs::PromptOptions o;
    o.initial = format::fmtNum(due);
    o.keyboard = KeyboardKind::decimal;
    o.maxLength = 14;
    auto asking =
        amount_prompt::ask(page_, title, L::f(QStringLiteral("med.billPayPrompt"), {format::n0(due)}),
                           L::t(QStringLiteral("qk.amount")), o);
    const std::optional<double> answer = co_await asking;
    if (!self || !answer || *answer <= 0) co_return;
    const double amount = *answer;
    if (visit_bill_rules::tooMuch(amount, due)) {
        veiled.release();
        auto telling =
            dialogs::alert(page_, title, L::f(QStringLiteral("med.billPayTooMuch"), {format::n0(due)}));
        co_await telling;
        co_return;
    }
    MedVisit paying = page_->visit_;
    QCoro::Task<Settled<>> queueing = settle(MedStore::queuePay(paying, amount));
    // The due and the line follow the queued money before the server has it, and already in the
    // repaint the veil's going causes: a second layout and repaint once the store answers would run
    // ahead of the sync's replies. The store's answer confirms the amount or takes it back.
    page_->visit_.PendingPaid = InsBill::roundCents(page_->visit_.PendingPaid + amount);
    // Started before the payment is back: store calls run in the order they were made, so the count
    // and the push find the payment. The veil goes once the push's request is out, so that the
    // window repaints while the server answers rather than ahead of the request.
    auto syncing = syncThenReadBack(&veiled);
    const Settled<> queued = co_await queueing;
    // The store added the amount to the copy as it did to the row, and left the copy alone when it
    // changed no row or failed: the copy is what the row holds now.
    if (self && page_->visit_.PendingPaid != paying.PendingPaid) {
        page_->visit_.PendingPaid = paying.PendingPaid;
        emit changed();
    }
    // A failure is told once the sync set going has ended, so that the action ends with all its work.
    co_await syncing;
    if (!queued) queued.rethrow();
}

QCoro::Task<> VisitBilling::printBill() {
    if (acting_) co_return;
    const Hold held(this);
    auto printing = openInvoice();
    co_await printing;
}

QCoro::Task<> VisitBilling::printClaimForm() {
    if (acting_) co_return;
    const Hold held(this);
    auto showing = dialogs::push(page_, PrintPage::claimForm(page_->visit_, page_->patient_));
    co_await showing;
}

QCoro::Task<> VisitBilling::openInvoice() {
    if (page_->visit_.BillIid <= 0) co_return;
    if (AppSession::offline()) {
        auto telling = dialogs::alert(page_, billT("med.billPrint"), billT("med.billPrintOnline"));
        co_await telling;
        co_return;
    }
    auto showing = dialogs::push(page_, PrintPage::invoice(page_->visit_.Id));
    co_await showing;
}

QCoro::Task<bool> VisitBilling::saveFirst() {
    QPointer<VisitBilling> self(this);
    if (page_->viewOnly_) co_return true;
    bool changed = !page_->visitId_.has_value();
    if (!changed) {
        auto finding = MedStore::getVisit(page_->visit_.Id);
        const std::optional<MedVisit> stored = co_await finding;
        if (!self) co_return false;
        changed = !stored || visit_charges::key(stored->Charges) != visit_charges::key(page_->visit_.Charges);
    }
    if (!changed && page_->origStatus_ != 0) co_return true;
    QString reason;
    if (page_->origStatus_ == 1) {
        dialogs::PromptOptions o;
        o.maxLength = visit_rules::kReasonMax;
        auto asking = dialogs::prompt(page_, billT("med.vAmendTitle"), billT("med.vAmendPrompt"), o);
        const std::optional<QString> answer = co_await asking;
        if (!self || !answer || answer->trimmed().isEmpty()) co_return false;
        reason = answer->trimmed().left(visit_rules::kReasonMax);
    }
    // Its status stays: a draft billed is still a draft.
    MedVisit saving = page_->visit_;
    saving.Reason = reason;
    page_->watch_->hold();
    std::exception_ptr failure;
    try {
        auto storing = MedStore::saveVisit(saving);
        co_await storing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) page_->watch_->release();
        std::rethrow_exception(failure);
    }
    if (!self) co_return false;
    page_->visit_ = saving;
    page_->stored_ = true;
    // From here on the editor edits this stored visit: its title and status line say so.
    page_->visitId_ = saving.Id;
    page_->edited_ = false;
    page_->copyShown(true);
    co_return true;
}

QCoro::Task<> VisitBilling::syncThenReadBack(VeilHold* veil) {
    QPointer<VisitBilling> self(this);
    // The count and the sync start together: the worker answers the count before any job of the
    // sync, and the server's first answer is on its way meanwhile.
    auto counting = SyncService::refreshPending();
    awaiting_ = !AppSession::offline();
    // The line's new text is painted in the repaint the veil's going causes: one repaint, not two.
    QObject lifting;
    const auto lift = [self, veil, done = std::make_shared<bool>(false)] {
        if (std::exchange(*done, true)) return;
        if (self) emit self->changed();
        if (veil) veil->release();
    };
    if (veil && awaiting_) {
        connect(ApiClient::requestOut(), &Notifier::changed, &lifting, lift, Qt::SingleShotConnection);
        QTimer::singleShot(VeilHold::kMaxMs, &lifting, lift);
    }
    auto syncing = billSyncOnline(awaiting_);
    if (!veil || !awaiting_) lift();
    co_await counting;
    if (!self) co_return;
    co_await syncing;
    if (!self) co_return;
    lift();
    awaiting_ = false;
    auto reading = readBack();
    co_await reading;
}

QCoro::Task<> VisitBilling::readBack() {
    QPointer<VisitBilling> self(this);
    auto finding = MedStore::getVisit(page_->visit_.Id);
    const std::optional<MedVisit> stored = co_await finding;
    if (!self || !stored) co_return;
    MedVisit& v = page_->visit_;
    static_cast<InsBill&>(v) = static_cast<const InsBill&>(*stored);
    v.BillIid = stored->BillIid;
    v.BillTotal = stored->BillTotal;
    v.Paid = stored->Paid;
    v.BillQueued = stored->BillQueued;
    v.PendingPaid = stored->PendingPaid;
}
