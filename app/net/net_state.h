#pragma once
// The last known reachability of the server: true, false, or nothing known yet; and whether the server
// let the last request run out of time without a reply (connected or not, it is not answering).
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"

class NUV_APP_EXPORT NetState {
  public:
    static std::optional<bool> online();
    // Changes the value and notifies only when it differs, so listeners hear real changes only.
    static void set(std::optional<bool> value);
    // The last request to the server reached its connect or reply limit; cleared by the next reply,
    // or by a failure that came at once (a refused connection: that server is not running).
    static bool silent();
    static void setSilent(bool value);
    // Fires after every change of `online` or `silent`.
    static Notifier* changed();
};
