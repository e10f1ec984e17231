#pragma once
// The book below 1000 px: the band with the day/week switch and the week strip, then the day list
// (department chips and legend, today's queue card, the closed toggle, and the open appointments and
// runs of free slots in time order with a marker at now) or the week grid of one target, and the
// walk-in and book buttons at the bottom.
#include <QCoro/QCoroTask>
#include <QWidget>

#include "app_export.h"
#include "ui/pages/appointments/desk_rules.h"

class AppointmentsPage;

namespace appointments_day_list {

// The whole layout, from the page's state; rebuilt by the page on every change.
NUV_APP_EXPORT QWidget* build(AppointmentsPage& page);
// A free row's choice: the time first when the run has several slots, then the target when several
// are still free at it; then the booking. Nothing without hours; a dismissed sheet ends it.
NUV_APP_EXPORT QCoro::Task<> freePick(AppointmentsPage* page, desk_rules::FreeRun run);

}  // namespace appointments_day_list
