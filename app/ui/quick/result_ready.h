#pragma once
// Telling a patient by the chat service that a department ticket's result is ready.
#include <QCoro/QCoroTask>
#include <QWidget>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace result_ready {

// Hands the message (always the long text, also in quick mode) for `name` and the ticket's
// department to the chat service for `phone`, with the clinic's country for local numbers: true
// once it opened. Otherwise tells the user in an alert while the context is shown: false. Nothing
// is recorded. UI thread.
NUV_APP_EXPORT QCoro::Task<bool> sendResultReady(QWidget* context, QString name, QString phone,
                                                 QString deptId);

// The quick home's telling: the message for the ticket's own name and phone, and once the chat
// service opened, the ticket stored as told today: true. A failure to store propagates. UI thread.
NUV_APP_EXPORT QCoro::Task<bool> tellResultReady(QWidget* context, MedAppt ticket);

}  // namespace result_ready
