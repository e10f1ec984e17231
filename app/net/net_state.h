#pragma once
// The last known reachability of the server: true, false, or nothing known yet.
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"

class NUV_APP_EXPORT NetState {
  public:
    static std::optional<bool> online();
    // Changes the value and notifies only when it differs, so listeners hear real changes only.
    static void set(std::optional<bool> value);
    // Fires after every change of `online`.
    static Notifier* changed();
};
