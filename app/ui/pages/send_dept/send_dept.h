#pragma once
// Sending a patient to one or more of the clinic's departments: one waiting ticket per department.
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"

namespace send_dept {

// The tickets made, each saved in its own transaction with its outbox entry, then a sync started.
// Nothing when the clinic has no departments (an alert says so), when the sheet is cancelled or
// `context` is gone when it closes; an empty list when every department was skipped. Store failures
// reach the caller, with the tickets saved so far kept and synced. UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<QList<MedAppt>>> sendToDepts(QWidget* context, MedPatient patient);

}  // namespace send_dept
