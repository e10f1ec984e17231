#pragma once
// The one way every screen opens a patient's visit, and the rule that picks the visit screen for it.
// UI thread.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_patient.h"

namespace open_visit {

enum class VisitScreen { quick, full };

// `quickVisits` is `QuickMode::quickVisits()` (quick mode on, for a doctor who may treat); `withId`
// whether a visit id was given; `storedStatus` the Status of that visit as read, none when it no
// longer exists. A new, missing or draft visit gets the quick visit in quick mode; a closed or
// cancelled one, and everyone out of quick visits, the full editor.
NUV_APP_EXPORT VisitScreen screenFor(bool quickVisits, bool withId, std::optional<int> storedStatus);

// Opens the visit `visitId` of `patient` (a new visit when none) while `context` lives, in the screen
// `screenFor` picks; completes when that screen closes, or at once when `context` is gone. A quick
// visit handed over to the full editor is followed by the full editor, and completes when it closes.
NUV_APP_EXPORT QCoro::Task<> openVisit(QWidget* context, MedPatient patient, std::optional<QString> visitId);

}  // namespace open_visit
