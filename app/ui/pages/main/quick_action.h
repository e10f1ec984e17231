#pragma once
// The one action of a row of the quick home's queue.
#include <QString>

enum class QuickActionKind { none, tell, openTicket, pay, arrived, startVisit, callIn, openVisit };

struct QuickAction {
    QuickActionKind kind = QuickActionKind::none;
    QString label;  // localisation key; empty for none
    bool filled = false;
    bool success = false;
};
