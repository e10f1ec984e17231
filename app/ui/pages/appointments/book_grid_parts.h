#pragma once
// The book's grids as the page places them in its layouts: the day grid of the chosen columns, the
// week grid of the week target, each wired to the page's taps and sharing its scroll position, and
// the progress indicator that stands in while the hours or the week are read.
#include <QList>
#include <QWidget>

#include "app_export.h"
#include "ui/quick/quick_target.h"

class AppointmentsPage;

namespace book_grid_parts {

// "apDayGrid": the page's day for these columns. Needs the page's hours.
NUV_APP_EXPORT QWidget* dayGrid(AppointmentsPage& page, const QList<QuickTarget>& columns);
// "apWeekGrid": the chosen week of the target; a day head switches to that day. Needs the hours.
NUV_APP_EXPORT QWidget* weekGrid(AppointmentsPage& page, const QuickTarget& target);
// "apGridBusy".
NUV_APP_EXPORT QWidget* busy();

}  // namespace book_grid_parts
