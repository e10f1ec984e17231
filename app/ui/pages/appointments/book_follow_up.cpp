/*
 * Fills a new appointment from the patient and the signed-in doctor, saves it and then has the
 * pending count refreshed. The save is awaited first, so the refresh starts only once it has
 * finished; a failed save skips it.
 */
#include "ui/pages/appointments/book_follow_up.h"

#include <QDateTime>
#include <QTime>

#include "data/local/app_session.h"
#include "data/records/med_appt.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"

namespace appointments_page {

QCoro::Task<MedAppt> bookFollowUp(MedPatient patient, QDate day) {
    MedAppt appt;
    appt.PatientId = patient.Id;
    appt.PatientName = patient.Name;
    appt.Phone = patient.Phone;
    appt.Kind = QStringLiteral("followup");
    appt.StartAt = QDateTime(day, QTime(10, 0));
    appt.DoctorUser = AppSession::userName();
    appt.DoctorName = AppSession::med().doctor.fullName;
    QCoro::Task<> saving = MedStore::saveAppt(appt);
    co_await saving;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    co_return appt;
}

}  // namespace appointments_page
