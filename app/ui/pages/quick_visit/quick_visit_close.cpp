// QuickVisitPage: the closing block (payer, print and pay chips, Close) and closing.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/ins_split.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/billing/ins_wording.h"
#include "ui/billing/payer_panel.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/quick_visit/quick_chip.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/after_save.h"
#include "ui/parts/pressure_pair.h"
#include "ui/quick/quick_mode.h"
#include "ui/quick/quick_pay.h"

namespace {

// Glyph codes that show a chip's state: closeBlock() picks one by the flag behind the print or pay
// chip each time it builds them.
constexpr int kQcTicked = 59444;
constexpr int kQcEmpty = 59445;
constexpr int kQcPayerGlyph = 59471;  // "badge"
// Upper bound on insurance policies offered as chips. The cash chip is added on top of these, so
// the payer row holds at most three.
constexpr int kQcPayers = 2;

QString qcT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// Lays the items out in columns of equal width. The new widget's layout takes the items in as
// children, so the caller only has to place the returned row.
QWidget* qcEqualRow(const QList<QWidget*>& items) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* item : items) {
        // An Ignored width makes the layout disregard each item's own size hint, so the equal
        // stretch of 1 alone decides. Without it a long payer name would take room from its
        // neighbours. The vertical policy is kept as the item set it.
        item->setSizePolicy(QSizePolicy::Ignored, item->sizePolicy().verticalPolicy());
        row->addWidget(item, 1);
    }
    return w;
}

QWidget* qcShareBox(const QString& caption, const QColor& colour, const QColor& fill, const QString& key,
                    double amount) {
    auto* cap = new KitText(caption, [] { return T::reg(11.5, C::muted()); });
    auto* value = new KitText(format::n0(amount), [colour] { return T::bold(15, colour); });
    // The amount keeps its left-to-right order when the interface language runs right to left.
    value->setLtr(true);
    value->setObjectName(key);
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(cap);
    box->addWidget(value);
    return new EdgeBox(col, QMargins(10, 8, 10, 8), fill, fill);
}

// What a closed visit holds as stored; equal keys need no second save.
QByteArray qcClosedKey(const MedVisit& visit) {
    return QByteArray::fromStdString(visit.payload().dump());
}

bool qcInsurance() {
    return AppSession::med().insuranceApplies(AppSession::demo());
}

}  // namespace

// Decides whether the pay chip and the payer block appear, and close() asks again before it bills.
// The total must be above zero, and a visit with a bill number (BillIid of 1 or more) or with a
// bill already queued is refused, so it is not billed a second time.
bool QuickVisitPage::canPayHere() const {
    return quick_pay::quickCanPay(AppSession::med()) && total() > 0 && visit_.BillIid < 1 &&
           !visit_.BillQueued;
}

std::optional<InsCover> QuickVisitPage::payCover() const {
    // The payer the store bills on Close: a choice by hand that can no longer pay gives way to the
    // default policy there, so it does here too, and the chips name what is then billed.
    return MedStore::payerOf(visit_, &patient_, visit_.VisitDate);
}

// Works on a copy, so drawing the amount leaves visit_ untouched. The charges come from charges_,
// since visit_.Charges may lag behind the screen until collect() or choosePayer() copies them
// over.
double QuickVisitPage::payAmount() const {
    // The same due the visit will have once stored with these charges and this payer.
    MedVisit stored = visit_;
    stored.Charges = charges_;
    stored.PayEst = MedStore::payEstOf(charges_, payCover());
    return stored.due();
}

// An empty cover stands for cash and ticks the cash chip; otherwise the chip whose policy id
// equals the cover's id is ticked. The caller passes the split worked out from the same cover, so
// the ticked chip and the two share boxes agree.
QWidget* QuickVisitPage::payerBlock(const std::optional<InsCover>& cover, const SplitOut& split) {
    QPointer<QuickVisitPage> self(this);
    const MedEssentials& med = AppSession::med();
    const QList<InsCover> usable = PayerPanel::usable(&patient_, visit_.VisitDate.date());
    QList<QWidget*> chips;
    // With three usable policies the loop runs for 0 and 1 and the third gets no chip; with one it
    // runs once. The template argument is spelled out because the constant is an int and size() is
    // a qsizetype.
    for (int i = 0; i < std::min<qsizetype>(kQcPayers, usable.size()); ++i) {
        const InsCover& c = usable[i];
        const std::optional<InsCompany> company = med.company(c.compId);
        const QString name = company ? ins_wording::companyLabel(*company) : QString();
        const QString share = ins_wording::insShareText(c, company);
        // The tap handler needs its own copy of the id: c refers into the local list, which is
        // gone by the time the chip is tapped.
        const QString id = c.id;
        auto* chip = new QuickChip(
            format::joinDot({name, share}), cover && cover->id == c.id,
            [self, id] {
                if (self) Uncaught::spawn(self->choosePayer(id));
            },
            kQcPayerGlyph, QuickChip::Tint::payer);
        chip->setObjectName(QStringLiteral("qvPayer-") + c.id);
        chips << chip;
    }
    // Cash is chosen with an empty policy id, the same form choosePayer() compares with
    // visit_.PayCover.
    auto* cash = new QuickChip(
        qcT("ins.payCash"), !cover,
        [self] {
            if (self) Uncaught::spawn(self->choosePayer(QString()));
        },
        kQcPayerGlyph, QuickChip::Tint::payer);
    cash->setObjectName(QStringLiteral("qvPayerCash"));
    chips << cash;
    QList<QWidget*> parts{qcEqualRow(chips)};
    // The two boxes are worth showing only when the insurer bears part of the sum. A policy whose
    // share comes to 0 keeps its ticked chip but adds no boxes.
    if (cover && split.insurer > 0) {
        parts << qcEqualRow({qcShareBox(qcT("ins.onComp"), ins_wording::blue(), C::mean(0xFFF3F8FD),
                                        QStringLiteral("qvCompShare"), split.insurer),
                             qcShareBox(qcT("ins.onPatient"), C::ink(), C::coatShade(),
                                        QStringLiteral("qvPatShare"), split.patient)});
    }
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    for (QWidget* p : parts) box->addWidget(p);
    return w;
}

// The id is taken by value because the coroutine goes on after the tap handler that passed it has
// returned.
QCoro::Task<> QuickVisitPage::choosePayer(QString coverId) {
    QPointer<QuickVisitPage> self(this);
    // The payer is set against the charges now on screen, which may be newer than those last
    // written into the visit.
    visit_.Charges = charges_;
    auto choosing = MedStore::setPayer(visit_, coverId, patient_);
    co_await choosing;
    if (!self) co_return;
    // The store changes only a stored row, and a new visit is stored on Close: until then the choice
    // is kept here (the block is offered only while the visit is unbilled and not queued).
    if (!visit_.PayManual || visit_.PayCover != coverId)
        MedStore::holdPayer(visit_, coverId, charges_, &patient_);
    redrawSoon();
}

// Builds the block afresh from the current flags, top to bottom: payer, chips, Close. The payer
// part needs a visit payable here, insurance in use and at least one usable policy. The chip row
// is left out when neither chip applies, while the Close button is there in every case.
QWidget* QuickVisitPage::closeBlock() {
    QPointer<QuickVisitPage> self(this);
    QList<QWidget*> parts;
    const bool payHere = canPayHere();
    const std::optional<InsCover> cover = payCover();
    // Uses the unsaved charges_, as payAmount() does, so the share boxes and the pay chip rest on
    // the same figures.
    const SplitOut split = MedStore::splitOf(charges_, cover);
    if (payHere && qcInsurance() && !PayerPanel::usable(&patient_, visit_.VisitDate.date()).isEmpty())
        parts << payerBlock(cover, split);
    QList<QWidget*> chips;
    if (!rxLines_.isEmpty()) {
        auto* print = new QuickChip(
            qcT("med.rxPrint"), printChip_,
            [self] {
                if (!self) return;
                // The flag flips at once and the new glyph appears with the queued redraw, without
                // waiting for the choice to be saved. Only the print choice is passed on here; the
                // pay chip below does the reverse.
                self->printChip_ = !self->printChip_;
                self->redrawSoon();
                Uncaught::spawn(QuickMode::setChips(self->printChip_, std::nullopt));
            },
            printChip_ ? kQcTicked : kQcEmpty);
        print->setObjectName(QStringLiteral("qvPrintChip"));
        chips << print;
    }
    if (payHere) {
        auto* pay = new QuickChip(
            L::f(QStringLiteral("qk.payChip"), {format::n0(payAmount())}), payChip_,
            [self] {
                if (!self) return;
                self->payChip_ = !self->payChip_;
                self->redrawSoon();
                Uncaught::spawn(QuickMode::setChips(std::nullopt, self->payChip_));
            },
            payChip_ ? kQcTicked : kQcEmpty);
        pay->setObjectName(QStringLiteral("qvPayChip"));
        chips << pay;
    }
    if (!chips.isEmpty()) parts << qcEqualRow(chips);
    auto* closing = new Btn(qcT("med.vClose"), BtnKind::primary);
    closing->setObjectName(QStringLiteral("qvClose"));
    closing->setHeight(56);
    closing->setFullWidth(true);
    // A second tap while closing runs would close the visit twice.
    if (busy_)
        closing->setOnPressed({});
    else
        closing->setOnPressed([self] {
            if (self) Uncaught::spawn(self->close());
        });
    parts << closing;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("qvCloseBlock"));
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    for (QWidget* p : parts) box->addWidget(p);
    return w;
}

// Asks for a time and saves a follow-up appointment for this patient and doctor. When no time
// comes back, nothing is saved and bookedFollowUp_ stays empty, but the close goes on.
QCoro::Task<> QuickVisitPage::bookFollowUp() {
    QPointer<QuickVisitPage> self(this);
    auto timing = followUpTime();
    const std::optional<QDateTime> at = co_await timing;
    if (!self || !at) co_return;
    MedAppt appt;
    appt.Id = MedStore::newId();
    appt.PatientId = patient_.Id;
    appt.PatientName = patient_.Name;
    appt.Phone = patient_.Phone;
    appt.Kind = QStringLiteral("followup");
    appt.StartAt = *at;
    // The clinic's slot length arrives with loadExtras(). Until then, or if that load failed, the
    // appointment lasts 15 minutes.
    appt.DurationMin = hours_ ? hours_->slot : 15;
    appt.DoctorUser = visit_.DoctorUser.isEmpty() ? AppSession::userName() : visit_.DoctorUser;
    appt.DoctorName = visit_.DoctorName;
    auto saving = MedStore::saveAppt(appt);
    co_await saving;
    // Remembered only once the save has returned. close() reads it to avoid a second appointment
    // when the user tries again after a later step failed.
    if (self) bookedFollowUp_ = appt.Id;
}

// Runs in a fixed order: checks and questions first, then the stored visit, the follow-up, bill
// and payment, sync, printing, and last the page itself. Nothing is stored before the checks pass.
// Since the page may be destroyed during a wait, self is tested again before members are used.
QCoro::Task<> QuickVisitPage::close() {
    if (busy_ || loading_ || loadError_) co_return;
    QPointer<QuickVisitPage> self(this);
    // Comes before collect(), so a number that cannot be read stops the close before the typed
    // values are written into the visit.
    auto checking = numbersRead();
    if (!co_await checking || !self) co_return;
    collect();
    if (!visit_rules::mayClose(visit_)) {
        auto telling = dialogs::alert(this, qcT("med.vClose"), qcT("med.vNeedDx"));
        co_await telling;
        co_return;
    }
    auto askingPressure = pressure_pair::mayStore(this, visit_.BpSys, visit_.BpDia);
    const bool pressureKept = co_await askingPressure;
    if (!self || !pressureKept) co_return;
    // From here on the page refuses a second close, a handover, being left, and a newer copy that
    // would replace visit_ in the middle of the steps below.
    busy_ = true;
    refreshBar();
    // Closed before this screen closed it (a draft is never opened closed here, but a visit may be).
    const bool closedBefore = visit_.Status == 1 && !storedClosed_;
    const MedEssentials& med = AppSession::med();
    std::exception_ptr failure;
    bool paidHere = false;
    bool left = false;
    try {
        // A Close tried again after a failure stores the visit only when something changed since.
        MedVisit asStored = visit_;
        // Status and Reason are set just as store(1) sets them, so both keys describe a closed
        // visit and differ only where the content does.
        asStored.Status = 1;
        asStored.Reason = QString();
        if (!storedClosed_ || *storedClosed_ != qcClosedKey(asStored)) {
            auto storing = store(1);
            co_await storing;
            if (!self) co_return;
            storedClosed_ = qcClosedKey(visit_);
        }
        if (visit_.FollowUp && !closedBefore && !bookedFollowUp_) {
            auto booking = bookFollowUp();
            co_await booking;
            if (!self) co_return;
        }
        // Tested again after the save rather than taken from what the block showed. When bills
        // need a connection and there is none, the user is told, the visit stays closed without a
        // bill, and the close goes on.
        if (payChip_ && canPayHere()) {
            if (med.billOnlineOnly && AppSession::offline()) {
                auto telling = dialogs::alert(this, qcT("med.billIssue"), qcT("med.billOnline"));
                co_await telling;
                if (!self) co_return;
            } else {
                // The amount is read before billing starts, so the payment covers what the visit
                // owed at that point. A due of 0 still queues the bill, with no payment after it.
                // Only locals are used across these two waits, so self needs no test until visit_
                // is written.
                const double due = visit_.due();
                MedVisit billing = visit_;
                auto queueing = MedStore::queueBill(billing);
                co_await queueing;
                if (due > 0) {
                    auto paying = MedStore::queuePay(billing, due);
                    co_await paying;
                }
                if (!self) co_return;
                visit_ = billing;
                paidHere = true;
            }
        }
        if (paidHere) {
            auto counting = SyncService::refreshPending();
            co_await counting;
            if (!AppSession::offline()) {
                auto syncing = SyncService::trySync();
                co_await syncing;
            }
        } else {
            auto following = after_save::followUp(QStringLiteral("QuickVisit.Sync"));
            co_await following;
        }
        if (!self) co_return;
        dirty_ = false;
        // The sync above may have given the visit its bill number, so the stored copy is read
        // again. The invoice opens only if that number is there; otherwise the close goes on
        // without it.
        if (paidHere && med.billOnlineOnly && !AppSession::offline()) {
            auto reading = MedStore::getVisit(visit_.Id);
            const std::optional<MedVisit> again = co_await reading;
            if (!self) co_return;
            if (again && again->BillIid > 0) {
                auto showing = dialogs::push(this, PrintPage::invoice(visit_.Id));
                co_await showing;
                if (!self) co_return;
            }
        }
        if (printChip_ && visit_.Rx && !visit_.Rx->Lines.isEmpty()) {
            auto showing = dialogs::push(this, PrintPage::rx(patient_, visit_));
            co_await showing;
            if (!self) co_return;
        }
        left = true;
    } catch (...) {
        // A co_await is not allowed inside a catch handler, so the exception is kept and the alert
        // is shown after the block.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Released on both ways out. After a failure the page stays open with its content, and
    // storedClosed_ lets the next attempt skip a save that already went through.
    busy_ = false;
    if (failure) {
        Crash::log(failure, QStringLiteral("QuickVisit.Close"));
        refreshBar();
        auto telling = dialogs::alert(this, qcT("error"), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    if (left) leaveWith(true);
}
