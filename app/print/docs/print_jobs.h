#pragma once
// The jobs of the print screen's claim form and patient card: each yields the document to print, or
// the text to show in its place.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"
#include "print/docs/print_source.h"

namespace print_jobs {

// Fetches the visit's bill document; a refusal gives its message (or "svc.unexpected") as the
// error. The signature is the signed-in user's own when the visit is theirs or names no doctor.
// A failed call raises what the HTTP client raised. UI thread.
NUV_APP_EXPORT QCoro::Task<PrintSource> claimForm(MedVisit visit, MedPatient patient);
// The medical report with the values of the clinic's "MEDREPORT" designs.
NUV_APP_EXPORT PrintSource report(const MedPatient& patient, const MedVisit& visit);
// A department result; the patient's lab history is read only for a result with lab values. Fails when
// the store cannot be read. UI thread.
NUV_APP_EXPORT QCoro::Task<PrintSource> result(MedPatient patient, MedAppt ticket, MedResult result);
// The card with the QR code of "TM-" and the card number at 8 pixels per module.
NUV_APP_EXPORT PrintSource card(const MedPatient& patient, const QString& cardNo, const QString& pin);

}  // namespace print_jobs
