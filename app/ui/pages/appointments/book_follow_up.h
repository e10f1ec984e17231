#pragma once
// Putting a closed visit's follow-up date into the book, for the visit editor.
#include <QCoro/QCoroTask>
#include <QDate>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"

namespace appointments_page {

// A booked follow-up for the patient at 10:00 local time on `day`, with the signed-in doctor, saved
// with its outbox entry; completes once the pending count is refreshed. The clinic's hours are not
// asked: the doctor chose the date. Starts no sync (the caller syncs after it). Store failures reach
// the caller. UI thread.
NUV_APP_EXPORT QCoro::Task<MedAppt> bookFollowUp(MedPatient patient, QDate day);

}  // namespace appointments_page
