#pragma once
// The visit editor's choices that need no widget: who may change the visit, its status line, the
// earlier measured visit, the close rule, the card summaries and the bottom bar's buttons.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_essentials.h"
#include "data/records/med_visit.h"

namespace visit_rules {

// Cancelled visits and users who may not treat see the visit without changing it.
NUV_APP_EXPORT bool viewOnly(int status, bool canTreat);

struct NUV_APP_EXPORT StatusLine {
    QString text;  // empty: no line
    bool danger = false;
};
// `stored`: the editor was opened for a visit id.
NUV_APP_EXPORT StatusLine statusLine(const MedVisit& visit, bool stored, bool canTreat);

// The head's send-to-department button: a clinic with roles and departments, a user who treats and
// may book, and a patient with a file id.
NUV_APP_EXPORT bool offersSendDept(const MedEssentials& med, const QString& patientId);

// The first of the patient's newest visits that is not this one, not cancelled and has a measure
// (the diastolic pressure alone is none).
NUV_APP_EXPORT std::optional<MedVisit> previousMeasured(const QList<MedVisit>& newestFirst,
                                                        const QString& visitId);

// A visit is closed only with a diagnosis or a complaint.
NUV_APP_EXPORT bool mayClose(const MedVisit& visit);

// Two diagnoses, primary ones first, each "code · text".
NUV_APP_EXPORT QString dxSummary(const QList<MedDx>& dx);

enum class BarButton { draft, close, print, cancel };
// The bottom bar's buttons in their order.
NUV_APP_EXPORT QList<BarButton> barButtons(bool viewOnly, bool medical, bool stored);
// The buttons per row: all in one row, or two (one when alone) on a narrow screen.
NUV_APP_EXPORT int barPerRow(int buttons, bool narrow);

// The longest amendment or cancel reason.
constexpr int kReasonMax = 300;

}  // namespace visit_rules
