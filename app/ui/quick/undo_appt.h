#pragma once
// Taking back an appointment just made from a confirmation's Undo.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

namespace quick_flows {

// Cancels the stored appointment while it is booked or waiting (a later move is left alone), with
// its outbox entry, the pending count and, unless offline, a background sync. A failure is only
// logged ("QuickUndo"); nothing is shown and nothing is raised. UI thread.
NUV_APP_EXPORT QCoro::Task<> undoAppt(QString id);

}  // namespace quick_flows
