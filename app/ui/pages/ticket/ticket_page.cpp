/*
 * Shows one ticket with its patient, results and charges, and carries out the moves and charge
 * changes made on it. load() gathers the stored rows in locals, hands them to the fields in one go
 * and calls redraw(), which builds the screen from those fields. move() and changeCharges() work
 * on a freshly read row instead of the one on screen, save it, run the follow-up and load again;
 * if the row no longer allows the change, refuseChanged() tells so and reloads. A finished sync
 * starts a load as well, and load numbers keep an older one from overwriting a newer.
 */
#include "ui/pages/ticket/ticket_page.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/env/clock.h"
#include "core/env/notifier.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/results_inbox.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/pages/ticket/ticket_rules.h"
#include "ui/parts/after_save.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/page_parts.h"
#include "ui/quick/quick_mode.h"

TicketPage::TicketPage(QString apptId, QWidget* parent) : PageFrame(parent), apptId_(std::move(apptId)) {
    setObjectName(QStringLiteral("ticketPage"));
    fold_ = new FoldGroup(QStringLiteral("ticket"), this);
    // The connection is kept so that the destructor can end it by itself.
    listening_ = connect(SyncService::changed(), &Notifier::changed, this, [this] { onSync(); });
    redraw();
    QPointer<TicketPage> self(this);
    // The page is passed as a parameter and not captured: the lambda object is gone once the call
    // returns, while parameters live in the coroutine's own frame.
    Uncaught::spawn([](QPointer<TicketPage> page) -> QCoro::Task<> {
        QCoro::Task<> remembering = page->fold_->load();
        co_await remembering;
        // While the ticket is still loading no redraw is needed, as load() ends with one that
        // already uses the remembered folds.
        if (page && !page->loading_) page->redraw();
    }(self));
    Uncaught::spawn(load());
}

TicketPage::~TicketPage() {
    // Cut before the members are destroyed, so a sync notice cannot reach a half-destroyed page.
    disconnect(listening_);
}

bool TicketPage::works() const {
    return appt_ && patient_ && send_dept::canWorkTicket(*appt_);
}

// The short session layout holds only while the ticket is still open work: a result in the list,
// the row's own result flag or status 4 or 5 each end it, and redraw() then uses the full body.
bool TicketPage::inSession() const {
    return appt_ && QuickMode::on() && works() && AppSession::med().clinic.state == 2 && results_.isEmpty() &&
           !appt_->HasResult && appt_->Status != 4 && appt_->Status != 5;
}

bool TicketPage::canCharge() const {
    return appt_ && ticket_rules::canCharge(*appt_, AppSession::med());
}

QCoro::Task<> TicketPage::load() {
    QPointer<TicketPage> self(this);
    // With two loads running as 1 and 2, the first finds 2 in loadsStarted_ when it ends and drops
    // what it read.
    const int mine = ++loadsStarted_;
    // Remembered before the first read, to tell later whether a failure came from a switch of
    // account.
    const QString owner = LocalStore::owner();
    std::exception_ptr failure;
    std::optional<MedAppt> appt;
    std::optional<MedPatient> patient;
    QList<MedResult> results;
    QList<LabEntry> history;
    try {
        QCoro::Task<std::optional<MedAppt>> readingTicket = MedStore::getAppt(apptId_);
        appt = co_await readingTicket;
        if (appt && appt->PatientId) {
            QCoro::Task<std::optional<MedPatient>> readingPatient = MedStore::get(*appt->PatientId);
            patient = co_await readingPatient;
        }
        QCoro::Task<QList<MedResult>> readingResults = MedStore::resultsFor(apptId_);
        results = co_await readingResults;
        if (patient) {
            QCoro::Task<QList<LabEntry>> readingHistory = MedStore::labHistory(patient->Id);
            history = co_await readingHistory;
        }
        // Opening the ticket is reading its results: they leave the inbox at once.
        if (!results.isEmpty()) {
            QStringList ids;
            for (const MedResult& r : results) ids << r.Id;
            QCoro::Task<> marking = ResultsInbox::markSeen(ids);
            co_await marking;
        }
        // Phrases and used items are read for a ticket that can be worked and then kept: once
        // either list has entries, later loads skip this step.
        if (self && appt && send_dept::canWorkTicket(*appt) && phrases_.isEmpty() && deptUsed_.isEmpty()) {
            QCoro::Task<QStringList> readingPhrases = MedStore::deptPhrases(appt->DeptId);
            const QStringList phrases = co_await readingPhrases;
            QList<UsedItem> used;
            if (AppSession::med().usedApplies(AppSession::demo())) {
                QCoro::Task<QList<UsedItem>> readingUsed = MedStore::deptUsed(appt->DeptId);
                used = co_await readingUsed;
            }
            if (self) {
                phrases_ = phrases;
                deptUsed_ = used;
            }
        }
        if (self && patient) {
            // The controller is kept across reloads of the same patient and replaced only when the
            // ticket points to another one.
            if (!att_ || att_->patientId() != patient->Id) {
                if (att_) att_->deleteLater();
                att_ = new AttachmentsController(patient->Id, std::nullopt, apptId_, this);
                // The controller can signal several times during its own load(), so the redraw is
                // queued and not done each time.
                connect(att_, &AttachmentsController::changed, this, [this] { redrawSoon(); });
            }
            QCoro::Task<> attaching = att_->load();
            co_await attaching;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A sync notice and an action may each start a load; the one begun earlier can end later with a
    // copy read before the other's, and must not put the older ticket back on the screen.
    if (mine != loadsStarted_) co_return;
    // Only the newest load gets this far, so the failure of a superseded one is dropped along with
    // its rows.
    if (failure) {
        // After an account switch the read belonged to the other account's database.
        if (LocalStore::owner() != owner) co_return;
        std::rethrow_exception(failure);
    }
    // No wait lies between these moves and the redraw, so the screen never mixes the ticket of one
    // load with the results of another.
    appt_ = std::move(appt);
    patient_ = std::move(patient);
    results_ = std::move(results);
    labHistory_ = std::move(history);
    loading_ = false;
    ++loads_;
    redraw();
}

void TicketPage::onSync() {
    // A sync reloads the screen once, at its end; the screen's own moves and saves reload by themselves.
    if (SyncService::syncing() || busy_ || !isVisible()) return;
    Uncaught::spawn(load());
}

void TicketPage::redrawSoon() {
    if (redrawQueued_) return;
    // Three requests in one pass of the event loop give one redraw. The flag is cleared before
    // drawing, so a change raised by the drawing itself queues another.
    redrawQueued_ = true;
    QPointer<TicketPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->redrawQueued_ = false;
        self->redraw();
    });
}

void TicketPage::redraw() {
    const bool session = inSession();
    QList<QWidget*> actions;
    if (appt_ && !session) actions << new FoldAllButton(fold_);
    setHeader(new ClinicHeader(L::t(QStringLiteral("tk.title")), std::nullopt, actions));
    // Read before setBody() replaces the body and put back at the end, so a reload does not throw
    // the reader to the top.
    const int kept = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    if (loading_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        box->addStretch(1);
        box->addWidget(page_parts::busyBar(QStringLiteral("tkLoading")));
        box->addStretch(1);
        setBody(wait);
        return;
    }
    // Loading has ended without a row, so the ticket is not in the store: a short notice replaces
    // the body.
    if (!appt_) {
        auto* gone = new QWidget;
        auto* box = new QVBoxLayout(gone);
        box->addStretch(1);
        auto* text = page_parts::muted(L::t(QStringLiteral("tk.gone")), 14);
        text->setObjectName(QStringLiteral("tkGone"));
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        box->addStretch(1);
        setBody(gone);
        return;
    }
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const MedEssentials& med = AppSession::med();
    // The strip sits above the body in both layouts, and only for medical or staff access.
    if (patient_ && (med.medical() || med.isStaff())) box->addWidget(new AllergyStrip(patient_->allergies()));
    box->addWidget(session ? sessionBody() : body(), 1);
    if (session) box->addWidget(new BottomBar(sessionBar(), QMargins(16, 10, 16, 10)));
    setBody(page);
    if (scroll_) scroll_->verticalScrollBar()->setValue(kept);
}

void TicketPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redrawSoon();
    PageFrame::changeEvent(e);
}

QCoro::Task<> TicketPage::refuseChanged() {
    QPointer<TicketPage> self(this);
    // The name is copied before the alert, while appt_ still holds the ticket the user acted on.
    const QString name = appt_ ? appt_->PatientName : QString();
    QCoro::Task<> telling = dialogs::alert(this, name, L::t(QStringLiteral("med.apChanged")));
    co_await telling;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QCoro::Task<> TicketPage::move(int target) {
    // busy_ turns away a second move while the first is being saved.
    if (!appt_ || busy_) co_return;
    QPointer<TicketPage> self(this);
    const MedAppt shown = *appt_;
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(apptId_);
    const std::optional<MedAppt> fresh = co_await reading;
    if (!self) co_return;
    // The right is the stored row's: another device may have handed the ticket on.
    if (!fresh || fresh->Status != shown.Status || !send_dept::canMoveAppt(*fresh) ||
        !ticket_rules::moveTargets(fresh->Status).contains(target)) {
        QCoro::Task<> refusing = refuseChanged();
        co_await refusing;
        co_return;
    }
    // Target 5 is the cancellation, the one move that asks first; a "no" leaves with nothing
    // changed.
    if (target == 5) {
        const std::optional<MedDeptItem> dept = AppSession::med().dept(shown.DeptId);
        QCoro::Task<bool> asking =
            dialogs::confirm(this, L::t(QStringLiteral("tk.cancel")),
                             L::f(QStringLiteral("tk.cancelAsk"), {dept ? dept->name : QString()}));
        if (!co_await asking || !self) co_return;
    }
    busy_ = true;
    redraw();
    std::exception_ptr failure;
    try {
        // Built from the fresh row and not from the shown copy, so other fields changed since the
        // last load are not written back with old values.
        MedAppt next = ticket_rules::movedTo(*fresh, target, Clock::now());
        QCoro::Task<> saving = MedStore::saveAppt(next);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("Ticket.Sync"));
        co_await following;
    } catch (...) {
        failure = std::current_exception();
    }
    // The page is released before the failure is passed on; otherwise busy_ would stay set and
    // block further moves and sync reloads.
    if (self) {
        busy_ = false;
        redraw();
    }
    if (failure) std::rethrow_exception(failure);
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QCoro::Task<> TicketPage::changeCharges(
    std::function<std::optional<QList<MedCharge>>(QList<MedCharge>)> change) {
    QPointer<TicketPage> self(this);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(apptId_);
    std::optional<MedAppt> fresh = co_await reading;
    // A ticket no longer in the store ends the change without a message.
    if (!self || !fresh) co_return;
    // Lines frozen by a bill, a bill request or the ticket's end on another device stay as they are.
    const std::optional<QList<MedCharge>> lines =
        ticket_rules::chargesFrozen(*fresh) ? std::nullopt : change(fresh->Charges);
    // No list means a refusal, either because the lines are frozen or because the change did not
    // fit the stored lines it was given.
    if (!lines) {
        QCoro::Task<> refusing = refuseChanged();
        co_await refusing;
        co_return;
    }
    // Only the lines are replaced in the fresh row, so the rest of it is saved as just read.
    fresh->Charges = *lines;
    QCoro::Task<> saving = MedStore::saveAppt(*fresh);
    co_await saving;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Ticket.Charges"));
    co_await following;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}
