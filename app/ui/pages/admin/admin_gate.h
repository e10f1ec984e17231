#pragma once
// Who may open an administration screen. The main menu hides the entries a user may not reach, but
// a screen is also reached in other ways (a stale menu, a shortcut), so each one asks again as it
// opens and shows the reason instead of its content.
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"

enum class AdminNeed {
    signedIn,     // a session with a server: no demo, no registration under review
    admin,        // signedIn, and the user is the clinic's administrator
    activeAdmin,  // admin, in a clinic that has been approved (state above 0)
    deviceAdmin,  // the clinic's administrator, in any session (device settings)
    notDemo,      // anything but the demo
};

namespace admin_gate {

// Why the current session may not open a screen that needs `need`; none when it may.
NUV_APP_EXPORT std::optional<QString> refusal(AdminNeed need);
// The panel shown in place of a screen's content: the screen's title and the reason.
NUV_APP_EXPORT QWidget* closedPanel(const QString& title, const QString& reason);

}  // namespace admin_gate
