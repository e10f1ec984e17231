#pragma once
// The quick front desk's flows: book a patient into a free slot and admit a walk-in into the queue
// of a doctor or a service department, each ended by the confirmation with an Undo that cancels
// exactly the appointment made. UI thread; each step after a wait is skipped once the screen that
// started the flow has closed.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "ui/quick/quick_pick.h"

namespace quick_flows {

// What a walk-in made: the appointment and the confirmation's detail line.
struct NUV_APP_EXPORT WalkInDone {
    MedAppt appt;
    QString detail;
};

// Without a patient the pick page ("med.apBook") first, then the booking page; with one the
// booking page at once. Completes with the booked appointment, none when the user backed out.
NUV_APP_EXPORT QCoro::Task<std::optional<MedAppt>> quickBook(
    QWidget* context, std::optional<MedPatient> patient = std::nullopt);
// Without a patient the pick page ("med.apWalkIn") whose picks go to `_walkInTo`; with one
// `_walkInTo` at once. Completes with what was made, none when nothing was.
NUV_APP_EXPORT QCoro::Task<std::optional<WalkInDone>> quickWalkIn(
    QWidget* context, std::optional<MedPatient> patient = std::nullopt);
// Puts the pick in the queue of the only target, or of the one chosen on the target sheet (the
// patient's usual doctor first); none when the clinic has no target (told in an alert), when the
// sheet was dismissed or `context` closed meanwhile. Store failures reach the caller.
NUV_APP_EXPORT QCoro::Task<std::optional<WalkInDone>> _walkInTo(QWidget* context, QuickPick pick);

// The confirmation's detail of a booking: patient, day, time and doctor (or department).
NUV_APP_EXPORT QString _bookedDetail(const MedAppt& appt);

}  // namespace quick_flows
