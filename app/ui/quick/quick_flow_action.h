#pragma once
// The main page's "quickFlow" action: runs the quick flow named by "flow" for the patient of
// "patientId" (absent: the flow picks one), from a small table of flows.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_patient.h"

namespace quick_flow_action {

using Flow = std::function<QCoro::Task<>(QWidget* context, std::optional<MedPatient> patient)>;

// The flows by name ("book", "walkIn").
NUV_APP_EXPORT const QHash<QString, Flow>& flows();
// False for an unknown flow and for a patient id that names no stored patient; true once the flow
// ran, whatever the user chose in it.
NUV_APP_EXPORT QCoro::Task<bool> run(QWidget* context, QVariantMap args);

}  // namespace quick_flow_action
