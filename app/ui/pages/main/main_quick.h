#pragma once
// The working mode as the main page reads it: whether the owner's setting is loaded, whether quick
// mode is on, and the notice raised when it changes.
#include <QCoro/QCoroTask>
#include <QString>

#include "core/env/notifier.h"

namespace main_quick {

QCoro::Task<> load();
bool ready();
bool on();
QCoro::Task<> set(bool on);
QString switchLabel();
bool wasQuick();
QCoro::Task<> noteSeen();
bool quickVisits();
Notifier* changed();
// Raised by the quick flows when they changed data.
Notifier* flowsChanged();

}  // namespace main_quick
