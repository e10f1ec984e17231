#pragma once
// The book embedded beside the main page's dashboard: the day with its arrows, booking and walk-in,
// the department chips and legend, and the rows, closed ones folded behind one button.
#include <QWidget>

#include "app_export.h"

class AppointmentsPage;

namespace desk_queue {

// The whole layout, from the page's state; rebuilt by the page on every change.
NUV_APP_EXPORT QWidget* build(AppointmentsPage& page);

}  // namespace desk_queue
