#pragma once
// The quick referral: the pick page ("qk.refer") whose filed patients go on to the referral page, and
// the confirmation naming the department with an Undo that cancels the ticket while it still waits.
#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "ui/quick/quick_pick.h"

namespace quick_refer {

// Without a patient the pick page first; with one the referral page at once. A saved referral ends
// in the confirmation while the context is shown. UI thread.
NUV_APP_EXPORT QCoro::Task<> quickRefer(QWidget* context, std::optional<MedPatient> patient = std::nullopt);
// The pick page's next step: a pick without a file is refused in an alert (the pick page stays);
// otherwise the referral page, whose saved ticket (a MedAppt) closes the pick page.
NUV_APP_EXPORT QCoro::Task<QVariant> _referPicked(QWidget* context, QuickPick pick);

// "Sent to {0}" with the patient's name and, when the ticket has charges, their count and total.
NUV_APP_EXPORT void referDone(QWidget* context, const MedAppt& referral);

}  // namespace quick_refer
