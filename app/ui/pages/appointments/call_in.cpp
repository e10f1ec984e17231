/*
 * Moves an appointment to "with the doctor" and opens the screen that follows from it. One path
 * re-reads, updates and saves the record before starting the visit; the other changes nothing and
 * only picks between ticket and visit. Both suspend at each store read and screen, so the calling
 * widget is held by a guarded pointer.
 */
#include "ui/pages/appointments/call_in.h"

#include <QPointer>

#include "core/env/clock.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/parts/after_save.h"

namespace appointments_page {

bool opensTicket(const MedAppt& appt) {
    return appt_rights::opensTicket(appt, AppSession::med());
}

QCoro::Task<> callInAndVisit(QWidget* context, MedAppt appt) {
    QPointer<QWidget> self(context);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(appt.Id);
    std::optional<MedAppt> stored = co_await reading;
    // The decision rests on the record just read, not on the caller's copy, which may be out of
    // date. A status of 2 or more is left as it is, so a second call does not save again.
    if (stored && stored->Status <= 1 && send_dept::canMoveAppt(*stored)) {
        // This has to come before the status changes, as it tests for a booking. A waiting
        // patient's record keeps its arrival as stored.
        if (stored->Status == 0 && !stored->ArrivedAt) stored->ArrivedAt = Clock::now();
        stored->Status = 2;
        QCoro::Task<> saving = MedStore::saveAppt(*stored);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.CallIn"));
        co_await following;
    }
    // This part also runs when the call-in above was skipped, for example for a patient who is
    // already with the doctor.
    if (!appt.PatientId) co_return;
    QCoro::Task<std::optional<MedPatient>> gettingPatient = MedStore::get(*appt.PatientId);
    const std::optional<MedPatient> patient = co_await gettingPatient;
    // The widget may have been destroyed while the reads were suspended, so it is checked after
    // the last one, just before it is used.
    if (!patient || !self) co_return;
    // Called in above (or not at all): the visit screen opens as it is.
    QCoro::Task<bool> visiting = main_screens::run(QStringLiteral("startVisit"), self,
                                                   {{QStringLiteral("apptId"), appt.Id},
                                                    {QStringLiteral("patientId"), patient->Id},
                                                    {QStringLiteral("visitId"), QString()},
                                                    {QStringLiteral("callIn"), false}});
    co_await visiting;
}

QCoro::Task<bool> openCalledIn(QWidget* context, MedAppt appt) {
    QPointer<QWidget> self(context);
    if (opensTicket(appt)) {
        QWidget* ticket = main_screens::make(main_screens::ticket, {{QStringLiteral("id"), appt.Id}});
        if (!ticket) co_return false;
        QCoro::Task<QVariant> pushing = dialogs::push(self, ticket);
        co_await pushing;
        co_return true;
    }
    // Rights and the action's presence are checked before the patient is read, so a user who
    // cannot treat gets false without a store access.
    if (!appt.PatientId || !AppSession::med().canTreat ||
        !main_screens::hasAction(QStringLiteral("startVisit")))
        co_return false;
    QCoro::Task<std::optional<MedPatient>> gettingPatient = MedStore::get(*appt.PatientId);
    const std::optional<MedPatient> patient = co_await gettingPatient;
    if (!patient || !self) co_return false;
    QCoro::Task<bool> visiting = main_screens::run(QStringLiteral("startVisit"), self,
                                                   {{QStringLiteral("apptId"), appt.Id},
                                                    {QStringLiteral("patientId"), patient->Id},
                                                    {QStringLiteral("visitId"), QString()},
                                                    {QStringLiteral("callIn"), false}});
    co_await visiting;
    co_return true;
}

}  // namespace appointments_page
