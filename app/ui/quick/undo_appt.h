#pragma once
// Taking back an appointment just made from a confirmation's Undo, and the counter the main page
// refreshes on after every Undo that took something back.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"
#include "sync/catalogues/change_counter.h"

namespace quick_flows {

// Cancels the stored appointment while it is booked or waiting (a later move is left alone), with
// its outbox entry, the pending count and, unless offline, a background sync, then raises
// `quickChanged`. A failure is only logged ("QuickUndo"); nothing is shown and nothing is raised.
// UI thread.
NUV_APP_EXPORT QCoro::Task<> undoAppt(QString id);

// Raised by one after every Undo that cancelled an appointment; for the whole process.
NUV_APP_EXPORT ChangeCounter& quickChanged();

}  // namespace quick_flows
