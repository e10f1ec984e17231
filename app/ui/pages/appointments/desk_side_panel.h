#pragma once
// The wide book's side panel: the month calendar, today's queue with waiting times and call-in
// chips, and the first free time of every booking target.
#include <QList>
#include <QWidget>

#include "app_export.h"
#include "ui/quick/quick_target.h"

class AppointmentsPage;

namespace desk_side_panel {

// The queue card lists this many; its subtitle counts them all.
constexpr int kQueueShown = 6;

// The panel for the page's state; `cannotBook` hides the first-free card.
NUV_APP_EXPORT QWidget* build(AppointmentsPage& page, const QList<QuickTarget>& targets, bool cannotBook);

}  // namespace desk_side_panel
