#pragma once
// What the users screen derives from one user record of the server's list: kind, role, the filter
// that shows it, the meta line and the actions its sheet offers.
#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "core/text/js.h"

namespace user_record {

enum class Filter { all = 0, doctors = 1, reception = 2, staff = 3, stopped = 4 };

// "doctor", "staff" or "reception".
NUV_APP_EXPORT QString kindOf(const Js& user);
NUV_APP_EXPORT QString roleLabel(const Js& user);
// The category colour of the role pill.
NUV_APP_EXPORT int roleColor(const Js& user);
NUV_APP_EXPORT bool stopped(const Js& user);
// Whether a user who is not deleted shows under the filter.
NUV_APP_EXPORT bool shownBy(const Js& user, Filter filter);
// The user's departments as the clinic names them, joined with the Arabic comma.
NUV_APP_EXPORT QString deptNames(const Js& user);
NUV_APP_EXPORT QString meta(const Js& user);

enum class Action { access, edit, editDept, picture, password, stop, remove };

struct NUV_APP_EXPORT ActionRow {
    Action action;
    QString key;  // the element key: its prefix and the uid
    QString label;
    int icon;
    int cat;
    bool danger;
};

// Whether the signed-in user may change this user's picture: only when the server keeps the
// clinic's pictures; then anyone's but the main user's, whose own is the main user's to change.
NUV_APP_EXPORT bool canPic(const Js& user);
// The actions of the user's sheet, in their order. `canPic`: the clinic's pictures can be edited
// for this user.
NUV_APP_EXPORT QList<ActionRow> actions(const Js& user, bool canPic);

}  // namespace user_record
