#pragma once
// The jobs of the print screen's claim form and patient card: each yields the document to print, or
// the text to show in its place.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "print/docs/print_source.h"

namespace print_jobs {

// Fetches the visit's bill document; a refusal gives its message (or "svc.unexpected") as the
// error. The signature is the signed-in user's own when the visit is theirs or names no doctor.
// A failed call raises what the HTTP client raised. UI thread.
NUV_APP_EXPORT QCoro::Task<PrintSource> claimForm(MedVisit visit, MedPatient patient);
// The card with the QR code of "TM-" and the card number at 8 pixels per module.
NUV_APP_EXPORT PrintSource card(const MedPatient& patient, const QString& cardNo, const QString& pin);

}  // namespace print_jobs
