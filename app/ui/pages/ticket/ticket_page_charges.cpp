// TicketPage: the charges section, the bill with its split question, payments and the invoice.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/billing/fees_picker.h"
#include "ui/billing/payer_panel.h"
#include "ui/fields/amount_prompt.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/pages/ticket/ticket_rules.h"

namespace {

// Draws the ticket's charge lines, their total and the bill buttons, and runs the steps behind
// those buttons as coroutines. chargesBody builds the widgets from appt_, and its buttons start
// the coroutines through a QPointer, so a press after the page is gone does nothing. Edits of the
// lines go through changeCharges. Bills and payments work on a ticket read again from the store,
// which is then queued, synced and reloaded in that order. approval_ is shared: the payer panel
// gets its address and issueBill sends its text. After a wait, self is tested before the page is
// touched again.
constexpr int kTicketRemoveGlyph = 0xE15B;  // remove_circle_outline
constexpr QRgb kTicketPaidGreen = 0xFF1E9E6A;

// Pending count, then the sync awaited unless offline, so that the server's bill comes back first.
QCoro::Task<> ticketSyncNow() {
    // The count comes before the offline test, so an entry queued while offline is counted too.
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    if (AppSession::offline()) co_return;
    // A cycle already running would turn this one away before it sent the new entry.
    QCoro::Task<> idling = SyncService::waitIdle();
    co_await idling;
    // The outcome is dropped, so a failed sync is not told here. Callers reload the ticket
    // afterwards and go by what the store holds.
    QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
    co_await syncing;
}

}  // namespace

// Needs appt_ to be set; patient_ may be empty. Rights and bill state are read while building, so
// a later change in them shows once the section is built again.
QWidget* TicketPage::chargesBody() {
    const MedAppt& a = *appt_;
    const MedEssentials& med = AppSession::med();
    const bool charge = canCharge();
    QPointer<TicketPage> self(this);
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (int i = 0; i < a.Charges.size(); ++i) {
        const MedCharge& c = a.Charges[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tkCharge-%1").arg(i));
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        box->addWidget(new KitText(c.Text, [] { return T::reg(13.5); }), 1);
        // The discount is passed as text when above zero and as an empty string otherwise: 2 at
        // 500 without a discount hands over 2, 500 and nothing, not a discount of 0.
        const QString amount = figure_text::times(format::fmtNum(c.Qty), format::n0(c.Price),
                                                  c.Discount > 0 ? format::n0(c.Discount) : QString());
        auto* figures = new KitText(amount, [] { return T::reg(13.5, C::muted()); });
        figures->setObjectName(QStringLiteral("tkChargeAmount-%1").arg(i));
        box->addWidget(figures);
        if (charge) {
            // The button keeps the row number of this drawing. The stored lines may have shifted
            // by the time it is pressed, which is why removeCharge also compares the line's
            // content.
            auto* remove = new IconBtn(kTicketRemoveGlyph, [self, i] {
                if (self) Uncaught::spawn(self->removeCharge(i));
            });
            remove->setObjectName(QStringLiteral("tkRemoveCharge-%1").arg(i));
            remove->setColor(C::danger());
            box->addWidget(remove);
        }
        col->addWidget(row);
    }
    if (charge) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.chAdd")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("tkAddCharge"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->addCharge());
        });
        col->addWidget(add, 0, Qt::AlignLeading);
    }
    auto* total = new KitText(L::f(QStringLiteral("med.chTotal"), {format::n0(a.chargesTotal())}),
                              [] { return T::semi(14); });
    total->setObjectName(QStringLiteral("tkChargesTotal"));
    col->addWidget(total);
    const bool ended = a.Status == 4 || a.Status == 5;
    if (PayerPanel::shows(a, patient_ ? &*patient_ : nullptr)) {
        PayerPanelArgs args;
        // The panel gets addresses inside appt_, patient_ and approval_, not copies made here, so
        // these members must stay valid for as long as it uses them. A missing patient is passed
        // as null.
        args.bill = &*appt_;
        args.patient = patient_ ? &*patient_ : nullptr;
        args.charges = &appt_->Charges;
        args.approval = &approval_;
        args.billDate = a.StartAt.date();
        args.billed = a.BillIid > 0;
        args.queued = a.BillQueued;
        // Editing needs the billing right, clinic state 2 and a ticket outside statuses 4 and 5;
        // when one of these fails the panel is read-only.
        args.readOnly = !(med.canBill() && med.clinic.state == 2 && !ended);
        args.onChange = [self] {
            if (self) self->redrawSoon();
        };
        col->addWidget(new PayerPanel(std::move(args)));
    }
    // Green needs a bill number as well as nothing due: with BillIid 0 the line stays muted even
    // when due() is 0.
    const bool settled = a.BillIid > 0 && a.due() <= 0;
    auto* state = new KitText(ticket_rules::billState(a), [settled] {
        return T::reg(13, settled ? QColor::fromRgba(kTicketPaidGreen) : C::muted());
    });
    state->setObjectName(QStringLiteral("tkBillState"));
    col->addWidget(state);
    if (ticket_rules::billable(a, med)) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 8);
        // Issuing excludes the other two buttons. A queued ticket with BillIid 0 and 50 due gets
        // the pay button alone; with BillIid set and nothing due, print is what remains, except in
        // demo mode.
        if (a.BillIid == 0 && !a.BillQueued) {
            auto* bill = new Btn(L::t(QStringLiteral("med.billIssue")), BtnKind::primary);
            bill->setObjectName(QStringLiteral("tkBill"));
            bill->setOnPressed([self] {
                if (self) Uncaught::spawn(self->issueBill());
            });
            flow->addWidget(bill);
        }
        if ((a.BillIid > 0 || a.BillQueued) && a.due() > 0) {
            auto* pay = new Btn(L::t(QStringLiteral("med.billPay")), BtnKind::success);
            pay->setObjectName(QStringLiteral("tkPay"));
            pay->setOnPressed([self] {
                if (self) Uncaught::spawn(self->takePayment());
            });
            flow->addWidget(pay);
        }
        if (a.BillIid > 0 && !AppSession::demo()) {
            auto* print = new Btn(L::t(QStringLiteral("med.billPrint")), BtnKind::ghost);
            print->setObjectName(QStringLiteral("tkPrintBill"));
            print->setOnPressed([self] {
                if (self) Uncaught::spawn(self->printBill());
            });
            flow->addWidget(print);
        }
        if (flow->count() > 0) col->addWidget(buttons);
    }
    return w;
}

// Gathers the picked services and, if asked for, one typed line, then saves them together as a
// single change. Cancelling a dialog ends the method before anything is stored, so the services
// are not saved without the free line that was meant to go with them.
QCoro::Task<> TicketPage::addCharge() {
    if (!appt_) co_return;
    QPointer<TicketPage> self(this);
    const MedEssentials& med = AppSession::med();
    QCoro::Task<std::optional<PickedCharges>> picking =
        pickCharges(this, med.servicesOf(appt_->DeptId), med.services);
    const std::optional<PickedCharges> picked = co_await picking;
    if (!picked || !self) co_return;
    QList<MedCharge> added = picked->lines;
    if (picked->free) {
        const QString title = L::t(QStringLiteral("med.chAdd"));
        dialogs::PromptOptions describing;
        describing.maxLength = 150;
        QCoro::Task<std::optional<QString>> askingText =
            dialogs::prompt(this, title, L::t(QStringLiteral("med.chFreePrompt")), describing);
        const std::optional<QString> text = co_await askingText;
        // An empty description stops the whole addition, the services picked with it too.
        if (!self || !text || text->trimmed().isEmpty()) co_return;
        dialogs::PromptOptions costing;
        costing.keyboard = KeyboardKind::decimal;
        costing.maxLength = 12;
        QCoro::Task<std::optional<double>> askingCost = amount_prompt::ask(
            this, title, L::t(QStringLiteral("med.txCost")), L::t(QStringLiteral("med.txCost")), costing);
        const std::optional<double> cost = co_await askingCost;
        if (!self || !cost) co_return;
        MedCharge line;
        line.Text = text->trimmed();
        // A cost below zero is stored as 0, so -5 still adds the line, with a price of 0.
        line.Price = std::max(*cost, 0.0);
        added << line;
    }
    if (added.isEmpty()) co_return;
    // The lambda appends to the lines that changeCharges hands it, not to appt_->Charges, so lines
    // added elsewhere while the dialogs were open are kept.
    QCoro::Task<> saving = changeCharges(
        [added](QList<MedCharge> lines) -> std::optional<QList<MedCharge>> { return lines + added; });
    co_await saving;
}

QCoro::Task<> TicketPage::removeCharge(int index) {
    // A row drawn earlier can carry an index past the current end, for example 3 when three lines
    // are left; such a press is ignored.
    if (!appt_ || index < 0 || index >= appt_->Charges.size()) co_return;
    const OJson shown = appt_->Charges[index].toJson();
    // The line as shown, wherever it now stands; gone meanwhile, the change is refused.
    QCoro::Task<> saving =
        changeCharges([shown, index](QList<MedCharge> lines) -> std::optional<QList<MedCharge>> {
            // The old position is tried first, so of two identical lines the pressed one goes. If
            // it no longer matches, the first equal line is taken: a line shown at 2 whose
            // predecessor was removed fails the test at 2 and is found at 1.
            int at = index < lines.size() && lines[index].toJson() == shown ? index : -1;
            for (int i = 0; at < 0 && i < lines.size(); ++i)
                if (lines[i].toJson() == shown) at = i;
            if (at < 0) return std::nullopt;
            lines.removeAt(at);
            return lines;
        });
    co_await saving;
}

QCoro::Task<> TicketPage::issueBill() {
    if (!appt_) co_return;
    QPointer<TicketPage> self(this);
    const MedEssentials& med = AppSession::med();
    const QString title = L::t(QStringLiteral("med.billIssue"));
    std::optional<QString> refusal;
    // One reason is told, the first that applies: a ticket with neither patient nor charges
    // reports the missing patient. Lines that add up to 0 count as no charges.
    if (!appt_->PatientId)
        refusal = L::t(QStringLiteral("tk.needCard"));
    else if (appt_->Charges.isEmpty() || appt_->chargesTotal() <= 0)
        refusal = L::t(QStringLiteral("tk.billNoCharges"));
    else if (med.billOnlineOnly && AppSession::offline())
        refusal = L::t(QStringLiteral("med.billOnline"));
    if (refusal) {
        QCoro::Task<> telling = dialogs::alert(this, title, *refusal);
        co_await telling;
        co_return;
    }
    const std::optional<InsCover> cover =
        MedStore::payerOf(*appt_, patient_ ? &*patient_ : nullptr, appt_->StartAt);
    // The split serves the question. With 800 for the insurer and 200 for the patient, both
    // figures are named; without cover, or with an insurer part of 0, the patient's part stands
    // alone.
    const SplitOut split = MedStore::splitOf(appt_->Charges, cover);
    QString question;
    if (cover && split.insurer > 0) {
        question =
            L::f(QStringLiteral("ins.billAsk"), {format::n0(split.insurer), format::n0(split.patient)});
        bool needsApproval = false;
        for (const SplitLine& line : split.lines)
            needsApproval = needsApproval || (line.state == 1 && line.needsApproval);
        // One line in state 1 that needs approval is enough for this warning, and an approval made
        // of spaces counts as empty. The warning extends the question but does not block: the user
        // can still confirm.
        if (needsApproval && approval_.trimmed().isEmpty())
            question += QStringLiteral("\n\n") + L::t(QStringLiteral("ins.noApproval"));
    } else {
        question = L::f(QStringLiteral("med.billAsk"), {format::n0(split.patient)});
    }
    QCoro::Task<bool> asking = dialogs::confirm(this, title, question);
    if (!co_await asking || !self) co_return;
    // The question may have stood open for a while, so the decision rests on a new read and not on
    // appt_. A ticket that is no longer found is refused as well.
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(apptId_);
    std::optional<MedAppt> fresh = co_await reading;
    if (!self) co_return;
    // Billed, queued or ended on another device meanwhile: a second bill request would be wrong.
    if (!fresh || fresh->BillIid > 0 || fresh->BillQueued || fresh->Status == 4 || fresh->Status == 5) {
        QCoro::Task<> refusing = refuseChanged();
        co_await refusing;
        co_return;
    }
    // Queued before the sync, so that the sync has the request to send. If the page closes during
    // the sync, the request has already been handed to the store.
    QCoro::Task<> queueing = MedStore::queueApptBill(*fresh, approval_);
    co_await queueing;
    QCoro::Task<> syncing = ticketSyncNow();
    co_await syncing;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
    // Printing follows by itself when the clinic bills online only and the reload brought a bill
    // number. The settings are fetched again here because several waits lie between this test and
    // the first one.
    if (!self || !appt_ || appt_->BillIid < 1 || !AppSession::med().billOnlineOnly) co_return;
    QCoro::Task<> printing = printBill();
    co_await printing;
}

// Checks the amount twice: against the due as shown, then against the ticket read again after the
// dialog. The prompt starts with the full due, so accepting it unchanged pays everything.
QCoro::Task<> TicketPage::takePayment() {
    if (!appt_) co_return;
    QPointer<TicketPage> self(this);
    const double due = std::max(appt_->due(), 0.0);
    const QString title = L::t(QStringLiteral("med.billPay"));
    dialogs::PromptOptions options;
    options.initial = format::fmtNum(due);
    options.keyboard = KeyboardKind::decimal;
    options.maxLength = 14;
    QCoro::Task<std::optional<double>> asking =
        amount_prompt::ask(this, title, L::f(QStringLiteral("med.billPayPrompt"), {format::n0(due)}),
                           L::t(QStringLiteral("qk.amount")), options);
    const std::optional<double> typed = co_await asking;
    if (!self || !typed) co_return;
    const ticket_rules::PayAnswer answer = ticket_rules::readPayment(*typed, due);
    if (answer.kind == ticket_rules::PayAnswer::Kind::tooMuch) {
        QCoro::Task<> telling =
            dialogs::alert(this, title, L::f(QStringLiteral("med.billPayTooMuch"), {format::n0(due)}));
        co_await telling;
        co_return;
    }
    // An answer that is neither too much nor an amount to take ends quietly, with nothing queued.
    if (answer.kind != ticket_rules::PayAnswer::Kind::take) co_return;
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(apptId_);
    std::optional<MedAppt> fresh = co_await reading;
    if (!self || !fresh) co_return;
    // Paid on another device meanwhile: what is due now is the limit.
    if (answer.amount > std::max(fresh->due(), 0.0) + 0.005) {
        QCoro::Task<> telling = dialogs::alert(
            this, title,
            L::f(QStringLiteral("med.billPayTooMuch"), {format::n0(std::max(fresh->due(), 0.0))}));
        co_await telling;
        if (!self) co_return;
        QCoro::Task<> reloading = load();
        co_await reloading;
        co_return;
    }
    QCoro::Task<> queueing = MedStore::queueApptPay(*fresh, answer.amount);
    co_await queueing;
    if (!self) co_return;
    // The payment shows before the sync confirms it.
    appt_ = *fresh;
    redraw();
    QCoro::Task<> syncing = ticketSyncNow();
    co_await syncing;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

// Used by the print button and at the end of issueBill. Without a bill number it returns silently;
// offline it tells the user why nothing opens. The page is not touched after the print screen
// closes, so no self guard is needed.
QCoro::Task<> TicketPage::printBill() {
    if (!appt_ || appt_->BillIid < 1) co_return;
    if (AppSession::offline()) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("med.billPrint")),
                                               L::t(QStringLiteral("med.billPrintOnline")));
        co_await telling;
        co_return;
    }
    QCoro::Task<QVariant> printing = dialogs::push(this, PrintPage::invoice(apptId_));
    co_await printing;
}
