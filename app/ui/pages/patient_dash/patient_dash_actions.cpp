// PatientDashPage: the actions. Each pushed screen is awaited; then the pending count is refreshed
// and the summary read again, so what was done there shows on return.
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/outside/whats_app.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/call_in.h"
#include "ui/pages/consent/consent_page.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/pages/patient_dash/dash_rules.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/visit/start_visit.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/after_save.h"

// Carries out what the dashboard's buttons and cards ask for. The short methods build a screen and
// give it to go(), which waits until it closes, refreshes the pending count and reloads the page.
// The other coroutines await their own task, and all but the WhatsApp one can end in the same
// reload. The page may be destroyed during a wait, so each coroutine keeps a QPointer and tests it
// before using the page again. Opening a visit, paying and starting a visit do nothing until a
// summary is loaded.
QCoro::Task<> PatientDashPage::go(QWidget* screen) {
    QPointer<PatientDashPage> self(this);
    auto showing = dialogs::push(this, screen);
    co_await showing;
    if (!self) co_return;
    auto counting = SyncService::refreshPending();
    co_await counting;
    if (!self) co_return;
    auto reading = reload();
    co_await reading;
}

void PatientDashPage::edit(const QString& focus) {
    // An empty focus is turned into nullopt, so PatientPage can tell "no section asked for" from a
    // section name.
    Uncaught::spawn(
        go(new PatientPage(patientId_, focus.isEmpty() ? std::nullopt : std::optional<QString>(focus))));
}

void PatientDashPage::openVisit(const QString& visitId) {
    if (!summary_) return;
    Uncaught::spawn(go(new VisitPage(summary_->patient, visitId)));
}

void PatientDashPage::openTicket(const QString& ticketId) {
    // make() may give null, and then nothing is pushed.
    if (QWidget* ticket = main_screens::make(main_screens::ticket, {{QStringLiteral("id"), ticketId}}))
        Uncaught::spawn(go(ticket));
}

void PatientDashPage::book() {
    Uncaught::spawn(go(new AppointmentsPage(false)));
}

void PatientDashPage::pay() {
    if (!summary_) return;
    const std::optional<dash_rules::PayTarget> target = dash_rules::payTarget(*summary_, referrals());
    if (!target) return;
    // A visit id wins; the ticket id is used only when the visit id is empty.
    if (!target->visitId.isEmpty())
        openVisit(target->visitId);
    else
        openTicket(target->ticketId);
}

QCoro::Task<> PatientDashPage::newVisit() {
    if (!summary_) co_return;
    QPointer<PatientDashPage> self(this);
    const std::optional<MedAppt> today = todayAppt();
    // Only an appointment of today with status 0 or 1 goes through the call-in. With any other
    // status, or none today, the visit is started directly for this patient.
    if (today && (today->Status == 0 || today->Status == 1)) {
        // Called in first; the call-in opens the visit itself.
        auto calling = appointments_page::callInAndVisit(this, *today);
        co_await calling;
    } else {
        auto starting = visit_start::startVisit(this, {{QStringLiteral("patientId"), patientId_}});
        co_await starting;
    }
    if (!self) co_return;
    auto counting = SyncService::refreshPending();
    co_await counting;
    if (!self) co_return;
    auto reading = reload();
    co_await reading;
}

QCoro::Task<> PatientDashPage::arrived(MedAppt appt) {
    QPointer<PatientDashPage> self(this);
    // The appointment passed in may be old, so it is read again and the fresh record is the one
    // changed and saved.
    auto rereading = MedStore::getAppt(appt.Id);
    std::optional<MedAppt> fresh = co_await rereading;
    if (!self) co_return;
    // Gone or moved on by someone else meanwhile: nothing is saved, the reload shows its state.
    if (fresh && fresh->Status == 0) {
        fresh->Status = 1;
        fresh->ArrivedAt = Clock::now();
        auto saving = MedStore::saveAppt(*fresh);
        co_await saving;
        // The follow-up belongs to the save, so it runs even if the page has gone; the page is
        // tested only before the reload.
        auto following = after_save::followUp(QStringLiteral("PatientDash.Arrived"));
        co_await following;
        if (!self) co_return;
    }
    auto reading = reload();
    co_await reading;
}

// The patient is taken by value, so the coroutine owns its copy across the wait.
QCoro::Task<> PatientDashPage::send(MedPatient patient) {
    QPointer<PatientDashPage> self(this);
    auto sending = send_dept::sendToDepts(this, std::move(patient));
    co_await sending;
    if (!self) co_return;
    auto reading = reload();
    co_await reading;
}

QCoro::Task<> PatientDashPage::consent(MedPatient patient) {
    QPointer<PatientDashPage> self(this);
    auto taking = consent_page::takeConsent(this, std::move(patient));
    const bool filed = co_await taking;
    // Without a filed consent there is nothing new to read.
    if (!filed || !self) co_return;
    auto reading = reload();
    co_await reading;
}

QCoro::Task<> PatientDashPage::whatsApp(QString phone) {
    QPointer<PatientDashPage> self(this);
    auto opening = WhatsApp::send(std::move(phone), AppSession::med().clinic.country, QString());
    const bool opened = co_await opening;
    if (opened || !self) co_return;
    auto telling = dialogs::alert(this, QStringLiteral("WhatsApp"), L::t(QStringLiteral("wa.cantOpen")));
    co_await telling;
}
