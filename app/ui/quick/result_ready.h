#pragma once
// Telling a patient by the chat service that a department ticket's result is ready.
#include <QCoro/QCoroTask>
#include <QWidget>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace result_ready {

// Hands the message (always the long text, also in quick mode) to the chat service for the ticket's
// phone and, once it opened, stores the ticket as told today: true. Otherwise tells the user in an
// alert while the context is shown: false. A failure to store propagates. UI thread.
NUV_APP_EXPORT QCoro::Task<bool> tellResultReady(QWidget* context, MedAppt ticket);

}  // namespace result_ready
