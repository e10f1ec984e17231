/*
 * Passes the main page's questions about the working mode straight on to QuickMode, and the notice
 * of changed data to quick_flows; it keeps no state, and the coroutine calls return the callee's
 * task without awaiting it.
 */
#include "ui/pages/main/main_quick.h"

#include "ui/quick/quick_mode.h"
#include "ui/quick/undo_appt.h"

namespace main_quick {

Notifier* changed() {
    return &QuickMode::changed();
}

Notifier* flowsChanged() {
    return &quick_flows::quickChanged();
}

QCoro::Task<> load() {
    return QuickMode::load();
}

bool ready() {
    return QuickMode::ready();
}

bool on() {
    return QuickMode::on();
}

QCoro::Task<> set(bool turnOn) {
    return QuickMode::set(turnOn);
}

QString switchLabel() {
    return QuickMode::switchLabel();
}

bool wasQuick() {
    return QuickMode::wasQuick();
}

QCoro::Task<> noteSeen() {
    return QuickMode::noteSeen();
}

bool quickVisits() {
    return QuickMode::quickVisits();
}

}  // namespace main_quick
