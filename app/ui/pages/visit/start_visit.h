#pragma once
// Opening a patient's visit from the book, the queue and the main page: the main page's "startVisit"
// action. UI thread.
#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <QWidget>

#include "app_export.h"

namespace visit_start {

// Args "apptId", "patientId", "visitId" (empty: a new visit), "callIn". With "callIn" the appointment
// is called in first (which opens the visit itself); otherwise the patient's visit is opened
// through `open_visit::openVisit`. Completes when the visit screen closes: true; false when the patient file
// or the appointment does not read, or `context` is gone first.
NUV_APP_EXPORT QCoro::Task<bool> startVisit(QWidget* context, QVariantMap args);

}  // namespace visit_start
