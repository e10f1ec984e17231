#pragma once
// The quick referral's confirmation: the department the patient was sent to, what was asked for and
// an Undo that cancels the ticket while it still waits.
#include <QWidget>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace quick_refer {

// "Sent to {0}" with the patient's name and, when the ticket has charges, their count and total.
NUV_APP_EXPORT void referDone(QWidget* context, const MedAppt& referral);

}  // namespace quick_refer
