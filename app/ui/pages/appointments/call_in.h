#pragma once
// Calling an appointment in from the book's neighbours: whether it leads to the ticket page, and the
// one-step call-in that starts the visit. UI thread.
#include <QCoro/QCoroTask>
#include <QWidget>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace appointments_page {

// A referral, or a department appointment for a user of the role "staff".
NUV_APP_EXPORT bool opensTicket(const MedAppt& appt);
// Re-reads the appointment; when it is still booked or waiting and the user may move it, calls it in
// (arrival now for a booking without one), saves it with its outbox entry and starts a sync. Then, for
// a linked patient file that reads and while `context` lives, opens the visit through the "startVisit"
// action and completes when that closes. A vanished or moved appointment is left alone, silently.
// Store failures reach the caller.
NUV_APP_EXPORT QCoro::Task<> callInAndVisit(QWidget* context, MedAppt appt);

// What calling in leads to: the ticket page when it opens the ticket, else for a user who treats the
// visit of its linked patient file; completes when that closes. False when nothing opened (the
// screen is not provided, no file, no right to treat, `context` gone).
NUV_APP_EXPORT QCoro::Task<bool> openCalledIn(QWidget* context, MedAppt appt);

}  // namespace appointments_page
