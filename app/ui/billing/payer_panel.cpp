/*
 * Shows who pays a bill and lets the user change the payer or the approval number. redraw discards
 * the old frame and builds one of three views from a_: billed, queued or choice. The user's
 * actions run as coroutines that write through MedStore, then redraw and tell the caller through
 * changed. The bill, patient, charges and approval text are reached by pointers in a_, so the
 * caller must keep them alive while the panel uses them. A coroutine checks its QPointer after a
 * wait before touching the panel again, since the panel may have been deleted meanwhile.
 */
#include "ui/billing/payer_panel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "ui/billing/ins_mark.h"
#include "ui/billing/ins_wording.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/request_outcome.h"

namespace {

QString payerT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

KitText* payerLine(const QString& text, KitText::Style style, const QString& key = {}) {
    auto* t = new KitText(text, std::move(style));
    t->setWrap(true);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

// An amount row: the label, and the amount at the row's end, left to right.
QWidget* payerAmount(const QString& label, double amount, const QString& key, KitText::Style style) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new KitText(label, [] { return T::reg(13.5); }), 1);
    auto* value = new KitText(format::n0(amount), std::move(style));
    value->setObjectName(key);
    // Keeps the digits and any sign in order when the layout runs right to left.
    value->setLtr(true);
    line->addWidget(value);
    return row;
}

QWidget* payerHead() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new InsMark(true));
    line->addWidget(new KitText(payerT("ins.who"), [] { return T::bold(14); }), 1);
    return row;
}

QString payerApprovalLine(const QString& number) {
    return payerT("ins.approval") + QStringLiteral(": ") +
           (number.isEmpty() ? QStringLiteral("—") : format::ltrRun(number));
}

}  // namespace

PayerPanel::PayerPanel(PayerPanelArgs args, QWidget* parent) : QWidget(parent), a_(std::move(args)) {
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    redraw();
}

// Insurance being off overrides everything else. A bill that already names a company or a policy
// shows the panel even with no patient, or with a patient who has no policies left.
bool PayerPanel::shows(const InsBill& bill, const MedPatient* patient) {
    if (!AppSession::med().insuranceApplies(AppSession::demo())) return false;
    if (!bill.BillComp.isEmpty() || !bill.PayCover.isEmpty()) return true;
    return patient && !patient->Covers.isEmpty();
}

QList<InsCover> PayerPanel::usable(const MedPatient* patient, const QDate& on) {
    return patient ? ins_wording::usable(patient->Covers, on) : QList<InsCover>{};
}

void PayerPanel::setArgs(PayerPanelArgs args) {
    a_ = std::move(args);
    redraw();
}

const InsBill& PayerPanel::bill() const {
    // The variant holds a pointer to one of several bill records; the explicit return type makes
    // each branch yield the same InsBill reference, as std::visit requires. The pointer must not
    // be null.
    return std::visit([](auto* b) -> const InsBill& { return *b; }, a_.bill);
}

QString PayerPanel::billId() const {
    return std::visit([](auto* b) { return b->Id; }, a_.bill);
}

void PayerPanel::changed() {
    if (a_.onChange) a_.onChange();
}

void PayerPanel::redraw() {
    // The approval entry lives across redraws, so typing in it never loses the cursor.
    if (approvalField_) {
        // The field sits inside body_, and deleting body_ would delete it too; moving it back
        // under the panel first is what keeps it alive.
        approvalField_->hide();
        approvalField_->setParent(this);
    }
    if (body_) {
        body_->hide();
        // Deletion is deferred because a redraw can follow from a tap on a control inside this
        // very frame, which must outlive its own handler.
        body_->deleteLater();
    }
    body_ = nullptr;
    QWidget* view = nullptr;
    if (shows(bill(), a_.patient)) {
        // A bill already issued without a company leaves view null, so the whole panel disappears;
        // a bill not yet issued gets a view in either state.
        if (a_.billed)
            view = bill().BillComp.isEmpty() ? nullptr : billedView();
        else
            view = a_.queued ? queuedView() : choiceView();
    }
    if (!view) {
        hide();
        return;
    }
    CoatCardOptions o;
    o.shadow = false;
    o.radius = 14;
    o.padding = QMargins(14, 12, 14, 12);
    auto* frame = new CoatCard(view, o);
    frame->setObjectName(QStringLiteral("payerPanel"));
    body_ = frame;
    box_->addWidget(frame);
    frame->show();
    // Undoes the hide() of an earlier redraw that had nothing to show.
    show();
}

// The view while the request is queued: text only, with no control to change the payer. An unknown
// policy or an unknown company both lead to the cash wording.
QWidget* PayerPanel::queuedView() {
    auto* view = new QWidget;
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(payerHead());
    const auto chosen = a_.patient ? a_.patient->coverById(bill().PayCover) : std::nullopt;
    const auto company = chosen ? AppSession::med().company(chosen->compId) : std::nullopt;
    col->addWidget(payerLine(
        company ? L::f(QStringLiteral("ins.queued"), {ins_wording::companyLabel(*company)})
                : payerT("ins.queuedCash"),
        [] { return T::semi(13.5); }, QStringLiteral("payQueued")));
    if (company && !bill().BillApproval.isEmpty())
        col->addWidget(payerLine(payerApprovalLine(bill().BillApproval), [] { return T::reg(13); }));
    return view;
}

// Builds the view for a bill not yet issued: the insurance or cash switch, the policy card, the
// approval entry and the amounts. The payer and the split are worked out afresh on each redraw, so
// after a change of charges the caller has to trigger one through setArgs.
QWidget* PayerPanel::choiceView() {
    QPointer<PayerPanel> self(this);
    auto* view = new QWidget;
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(payerHead());

    // Policies are judged on the bill's date rather than today's, the same date that payerOf gets
    // below.
    const QList<InsCover> usableNow = usable(a_.patient, a_.billDate);
    // The payer the bill is sent with once requested: a bill of an insured patient whose payer no
    // one chose goes to the default policy at its next save, so it shows that policy, not cash.
    const auto chosen = MedStore::payerOf(bill(), a_.patient, QDateTime(a_.billDate, QTime(0, 0)));
    const QList<MedCharge> charges = a_.charges ? *a_.charges : QList<MedCharge>{};
    const SplitOut split = MedStore::splitOf(charges, chosen);
    const auto company = chosen ? AppSession::med().company(chosen->compId) : std::nullopt;

    // The switch also appears when the bill has a payer but no policy is usable any more, so that
    // the bill can still be moved to cash.
    if (!usableNow.isEmpty() || chosen) {
        auto* seg = new BandSeg(
            {payerT("ins.payIns"), payerT("ins.payCash")}, chosen ? 0 : 1,
            [self, usableNow, hasChosen = chosen.has_value()](int i) {
                // Only a tap that changes the side does anything. Cash (1) with a payer set picks
                // the empty id, which stands for no policy; insurance (0) with none set picks the
                // first usable policy. With a payer set, tapping insurance again keeps the policy
                // already chosen.
                if (!self || self->a_.readOnly) return;
                if (i == 1 && hasChosen) Uncaught::spawn(self->pick(QString()));
                if (i == 0 && !hasChosen && !usableNow.isEmpty())
                    Uncaught::spawn(self->pick(usableNow.first().id));
            },
            {QStringLiteral("payIns"), QStringLiteral("payCash")}, true);
        col->addWidget(seg, 0, Qt::AlignLeading);
    } else {
        col->addWidget(payerLine(
            payerT("ins.expiredOnly"), [] { return T::reg(13, C::highText()); },
            QStringLiteral("payExpiredOnly")));
    }

    if (chosen && company) {
        auto* card = new QWidget;
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new InsMark(false), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new KitText(ins_wording::companyLabel(*company), [] { return T::bold(14); }));
        if (const QString coverLine = ins_wording::insCoverLine(*chosen); !coverLine.isEmpty())
            texts->addWidget(payerLine(coverLine, [] { return T::reg(12.5, C::muted()); }));
        QStringList shares{L::f(QStringLiteral("ins.share"), {ins_wording::insShareText(*chosen, company)})};
        if (company->discPct > 0)
            shares << L::f(QStringLiteral("ins.disc"), {format::fmtNum(company->discPct) + u'%'});
        texts->addWidget(payerLine(format::joinDot(shares), [] { return T::reg(12.5, C::muted()); }));
        line->addLayout(texts, 1);
        // With fewer than two usable policies there is no list to choose from, so neither the link
        // nor the tap handler is made.
        const bool canChange = !a_.readOnly && usableNow.size() >= 2;
        std::function<void()> onTap;
        if (canChange) {
            auto* link = new KitText(payerT("ins.change"), [] { return T::semi(13, ins_wording::blue()); });
            link->setObjectName(QStringLiteral("payChange"));
            line->addWidget(link, 0, Qt::AlignVCenter);
            // The handler goes to the whole box, not to the link text. It holds its own copy of
            // the list and checks self, as it can run long after this function has returned.
            onTap = [self, usableNow] {
                if (self) Uncaught::spawn(self->choosePolicy(usableNow));
            };
        }
        auto* box =
            new EdgeBox(card, QMargins(12, 10, 12, 10), C::mean(0xFFF3F8FD), C::mean(0xFFD5E4F3), onTap);
        box->setObjectName(QStringLiteral("payPolicy"));
        col->addWidget(box);
    }

    if (company) {
        QStringList needing;
        // Split lines match charges by index, and qMin keeps the loop inside the shorter list. If
        // only the second of two charges needs approval, its text alone is listed.
        for (int i = 0; i < qMin(charges.size(), split.lines.size()); ++i)
            if (split.lines[i].needsApproval) needing << charges[i].Text;
        if (!needing.isEmpty()) col->addWidget(approvalBox(needing));
    }

    auto* amounts = new QWidget;
    auto* sums = new QVBoxLayout(amounts);
    sums->setContentsMargins(0, 0, 0, 0);
    sums->setSpacing(4);
    // Without a company the gross and insurer rows are left out and the patient's share stands
    // alone, in size 14 instead of 16.
    if (company) {
        sums->addWidget(payerAmount(payerT("ins.grossAtComp"), split.gross, QStringLiteral("payGross"),
                                    [] { return T::semi(13.5); }));
        sums->addWidget(payerAmount(payerT("ins.compShare"), split.insurer, QStringLiteral("payCompShare"),
                                    [] { return T::semi(13.5, ins_wording::blue()); }));
    }
    const bool known = company.has_value();
    sums->addWidget(payerAmount(payerT("ins.patShare"), split.patient, QStringLiteral("payPatShare"),
                                [known] { return T::bold(known ? 16 : 14); }));
    col->addWidget(amounts);
    if (company)
        col->addWidget(payerLine(payerT("ins.cashNote"), [] { return T::reg(12.5, ins_wording::blue()); }));
    return view;
}

// Lists the charges that need approval above the field for the number. choiceView calls this only
// when the list is not empty; otherwise the field stays hidden under the panel, with its text
// intact.
QWidget* PayerPanel::approvalBox(const QStringList& needing) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(payerLine(
        L::f(QStringLiteral("ins.apprNeeded"), {needing.join(QStringLiteral("، "))}),
        [] { return T::reg(12.5, C::muted()); }, QStringLiteral("payApprNeeded")));
    // Made on first need and then reused. The handler looks up a_ when it runs, so after setArgs
    // it writes to the approval string of the new arguments. It calls changed without a redraw,
    // which would take the field out of its box while the user types.
    if (!approvalField_) {
        FieldOptions o;
        o.ltr = true;
        o.maxLength = 60;
        approvalField_ = new Field(a_.approval ? *a_.approval : QString(), o, this);
        approvalField_->setObjectName(QStringLiteral("payApproval"));
        QPointer<PayerPanel> self(this);
        connect(approvalField_, &Field::changed, this, [self](const QString& text) {
            if (!self) return;
            if (self->a_.approval) *self->a_.approval = text;
            self->changed();
        });
    }
    // Set on every build, because the reused field may have been made under other arguments.
    approvalField_->line()->setReadOnly(a_.readOnly);
    col->addWidget(approvalField_);
    // redraw hid the field explicitly, and a widget hidden that way does not reappear with its
    // parent.
    approvalField_->show();
    return box;
}

// The view of an issued bill. Its amounts are read from the bill as stored and not split again, so
// later changes to the policy or company do not alter them.
QWidget* PayerPanel::billedView() {
    QPointer<PayerPanel> self(this);
    const InsBill& b = bill();
    auto* view = new QWidget;
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new InsMark(false));
    const auto company = AppSession::med().company(b.BillComp);
    // A company no longer found in the session gives the general insurance wording instead of a
    // name.
    top->addWidget(new KitText(company ? ins_wording::companyLabel(*company) : payerT("ins.payIns"),
                               [] { return T::bold(14); }),
                   1);
    static const int cats[] = {1, 7, 7, 8};
    // One index serves both the wording key and the pill's category, and anything outside 1 to 3
    // becomes 0. So 2 gives "ins.claim2" with category 7, while 5 gives "ins.claim0" with category
    // 1.
    const int claim = b.BillClaim >= 1 && b.BillClaim <= 3 ? b.BillClaim : 0;
    top->addWidget(dash::catPill(L::t(QStringLiteral("ins.claim%1").arg(claim)), cats[claim], std::nullopt,
                                 QStringLiteral("payClaimState")));
    col->addLayout(top);
    col->addWidget(payerAmount(payerT("ins.onComp"), b.BillIns, QStringLiteral("payBilledIns"),
                               [] { return T::semi(14, ins_wording::blue()); }));
    if (b.BillMoved > 0)
        col->addWidget(payerLine(
            L::f(QStringLiteral("ins.moved"), {format::n0(b.BillMoved)}),
            [] { return T::reg(13, C::highText()); }, QStringLiteral("payMoved")));
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 6);
    auto* number = payerLine(
        payerApprovalLine(b.BillApproval), [] { return T::reg(13); }, QStringLiteral("payApprovalNo"));
    flow->addWidget(number);
    const MedEssentials& med = AppSession::med();
    // A negative rights value passes outright; otherwise bit 4 must be set, or canClaims must
    // agree. Rights 6 passes by the bit, while 3 depends on canClaims.
    const bool mayBill = med.rights < 0 || (med.rights & 4) != 0 || med.canClaims(AppSession::demo());
    // The number can be edited while BillClaim is 0 or 1; from 2 on the button is gone, whatever
    // the user's rights.
    if (b.BillClaim < 2 && mayBill && !a_.readOnly) {
        auto* edit = new Btn(payerT("ins.apprEdit"), BtnKind::ghost);
        edit->setObjectName(QStringLiteral("payApprEdit"));
        edit->setOnPressed([self] {
            if (self) Uncaught::spawn(self->editApproval());
        });
        flow->addWidget(edit);
    }
    // Depends only on the caller supplying a handler, so the form can be opened from a read-only
    // panel too.
    if (a_.onClaimForm) {
        auto* form = new Btn(payerT("ins.claimForm"), BtnKind::ghost);
        form->setObjectName(QStringLiteral("payClaimForm"));
        form->setOnPressed(a_.onClaimForm);
        flow->addWidget(form);
    }
    col->addWidget(wrap);
    return view;
}

// Stores the chosen policy as the bill's payer; an empty coverId means cash. The id is taken by
// value because a coroutine's reference parameter could dangle once it suspends.
QCoro::Task<> PayerPanel::pick(QString coverId) {
    QPointer<PayerPanel> self(this);
    // The copy belongs to this coroutine, so it stays valid through the wait even if a_.patient
    // changes.
    std::optional<MedPatient> patient = a_.patient ? std::optional<MedPatient>(*a_.patient) : std::nullopt;
    auto storing = std::visit([&](auto* b) { return MedStore::setPayer(*b, coverId, patient); }, a_.bill);
    co_await storing;
    if (!self) co_return;
    // For a bill not yet stored, the choice is also applied to the caller's record, using the
    // charges being edited when there are some and the bill's own otherwise. It must come before
    // redraw, which reads the payer from that record.
    if (!a_.stored) {
        std::visit(
            [&](auto* b) {
                MedStore::holdPayer(*b, coverId, a_.charges ? *a_.charges : b->Charges, a_.patient);
            },
            a_.bill);
    }
    // Redrawn first, so the caller's handler finds the panel already showing the new payer.
    redraw();
    changed();
}

// Labels are built in the order of usableNow, so the index the sheet returns leads straight back
// to a policy: answer 1 picks usableNow[1]. The list is a copy and cannot shift while the sheet is
// open.
QCoro::Task<> PayerPanel::choosePolicy(QList<InsCover> usableNow) {
    QPointer<PayerPanel> self(this);
    QStringList labels;
    std::optional<int> selected;
    for (int i = 0; i < usableNow.size(); ++i) {
        const auto company = AppSession::med().company(usableNow[i].compId);
        labels << format::joinDot({company ? ins_wording::companyLabel(*company) : QString(),
                                   ins_wording::insCoverLine(usableNow[i])});
        // Stays unset when the bill's current policy is not among the usable ones, and the sheet
        // then opens with nothing marked.
        if (usableNow[i].id == bill().PayCover) selected = i;
    }
    dialogs::SheetOptions o;
    o.selected = selected;
    auto asking = dialogs::actionSheet(this, payerT("ins.pickPolicy"), labels, o);
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen || *chosen < 0 || *chosen >= usableNow.size()) co_return;
    auto picking = pick(usableNow[*chosen].id);
    co_await picking;
}

// Changes the approval number of an issued bill, server first: ask, send, check the reply, and
// only then store it locally. A refusal or a lost connection therefore leaves the local bill as it
// was.
QCoro::Task<> PayerPanel::editApproval() {
    QPointer<PayerPanel> self(this);
    const QString title = payerT("ins.approval");
    // The edit needs the server, so these states end here with an explanation before anything is
    // asked.
    if (AppSession::offline() || AppSession::pendingReg() || AppSession::demo()) {
        auto telling =
            dialogs::alert(this, title, AppSession::localOnlyReason().value_or(payerT("ins.online")));
        co_await telling;
        co_return;
    }
    dialogs::PromptOptions o;
    o.initial = bill().BillApproval;
    o.maxLength = 60;
    auto asking = dialogs::prompt(this, title, payerT("ins.apprPrompt"), o);
    const std::optional<QString> answer = co_await asking;
    // Only a dismissed prompt stops here; an answer left empty is still sent, as an empty number.
    if (!self || !answer) co_return;
    const QString number = answer->trimmed();
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        auto sending = ApiClient::insBillEdit(billId(), number);
        reply = co_await sending;
    } catch (...) {
        // The failure is kept for later because C++ does not allow co_await inside a catch block,
        // and the alert has to be awaited.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // A lost connection is expected on a desk; anything else is not ours to word.
        if (!request_outcome::isNetwork(failure)) std::rethrow_exception(failure);
        auto telling = dialogs::alert(this, title, payerT("ins.online"));
        co_await telling;
        co_return;
    }
    // The reply is set by now, since a failed call has already left through the branch above.
    if (!request_outcome::accepted(*reply)) {
        auto telling =
            dialogs::alert(this, title, request_outcome::refusalText(*reply, QStringLiteral("error")));
        co_await telling;
        co_return;
    }
    auto storing = std::visit([&](auto* b) { return MedStore::setBillApproval(*b, number); }, a_.bill);
    co_await storing;
    if (!self) co_return;
    redraw();
    changed();
}
