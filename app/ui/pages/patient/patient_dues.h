#pragma once
// What a patient still owes the clinic, as the patient file shows it.
#include <QList>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_visit.h"

namespace patient_dues {

// A ticket owes while it is neither a no-show (4) nor cancelled (5) and its due is above 0.
NUV_APP_EXPORT bool owes(const MedAppt& ticket);
// The dues above 0 of the visits that are not cancelled and of the tickets that owe, in cents.
NUV_APP_EXPORT double total(const QList<MedVisit>& visits, const QList<MedAppt>& tickets);
// The amount as the file shows it: thousands grouped as on every screen ("136,500") and its cents,
// so 0.40 reads "0.4" and never "0".
NUV_APP_EXPORT QString text(double amount);

}  // namespace patient_dues
