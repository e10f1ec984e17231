/*
 * Turns one user record into what the users screen shows and offers: role text and colour, filter
 * membership, a meta line and the list of actions. The functions keep no state; they read the
 * record they are given and, where the clinic matters, the session's essentials in
 * AppSession::med(). Role decisions build on kindOf() and the main-user flag, while actions()
 * takes the picture permission as an argument, for which canPic() holds the rule.
 */
#include "ui/pages/admin/users/user_record.h"

#include "core/l10n/l10n.h"
#include "core/rules/user_names.h"
#include "core/text/format.h"
#include "data/local/app_session.h"

namespace user_record {

namespace {

bool isMain(const Js& u) {
    return u.b(QStringLiteral("isMain"));
}
bool isDoctor(const Js& u) {
    return u.b(QStringLiteral("isDoctor"));
}

// Glyphs of the sheet's actions.
constexpr int kShieldGlyph = 59455;   // "admin_panel_settings"
constexpr int kEditGlyph = 57680;     // "edit"
constexpr int kPhotoGlyph = 58386;    // "photo_camera"
constexpr int kKeyGlyph = 57562;      // "vpn_key"
constexpr int kBlockGlyph = 57675;    // "block"
constexpr int kRestartGlyph = 57410;  // "replay"
constexpr int kDeleteGlyph = 59506;   // "delete"

}  // namespace

// Being a doctor outweighs the role field, so a doctor recorded as "staff" is "doctor". Any role
// other than "staff" counts as reception. Other functions here compare these exact strings.
QString kindOf(const Js& user) {
    if (isDoctor(user)) return QStringLiteral("doctor");
    if (user.s(QStringLiteral("role")) == QLatin1String("staff")) return QStringLiteral("staff");
    return QStringLiteral("reception");
}

// The main-user flag is tested first, so a main user who is also a doctor is labelled as
// administrator, although kindOf() still says "doctor".
QString roleLabel(const Js& user) {
    if (isMain(user)) return L::t(QStringLiteral("users.admin"));
    if (isDoctor(user)) return L::t(QStringLiteral("users.doctor"));
    if (kindOf(user) == QLatin1String("staff")) return L::t(QStringLiteral("users.staff"));
    return L::t(QStringLiteral("users.secretary"));
}

// Tests in the same order as roleLabel(), so colour and text describe the same role; keep the two
// in step.
int roleColor(const Js& user) {
    if (isMain(user)) return 0;
    if (isDoctor(user)) return 1;
    if (kindOf(user) == QLatin1String("staff")) return 8;
    return 2;
}

bool stopped(const Js& user) {
    return !user.b(QStringLiteral("isActive"));
}

// The main user has no filter of their own and is sorted by kind. A stopped doctor shows under
// doctors and under stopped, a stopped reception user under stopped but not under reception.
bool shownBy(const Js& user, Filter filter) {
    switch (filter) {
        case Filter::all:
            return true;
        case Filter::doctors:
            return isDoctor(user);
        case Filter::reception:
            return kindOf(user) == QLatin1String("reception") && !stopped(user);
        case Filter::staff:
            return kindOf(user) == QLatin1String("staff");
        case Filter::stopped:
            return stopped(user);
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new filter is not handled.
    return false;
}

// With roles, the departments come from the record's own list, and ids without a name are skipped.
// Without roles, the department is that of the clinic's doctor with this user name, so a user who
// is no such doctor gets an empty text.
QString deptNames(const Js& user) {
    const MedEssentials& med = AppSession::med();
    if (med.hasRoles()) {
        QStringList names;
        for (const OJson& d : user[QStringLiteral("depts")]) {
            const QString name = med.deptName(Js::textOf(d));
            if (!name.isEmpty()) names << name;
        }
        return names.join(QStringLiteral("، "));
    }
    const auto doctor = med.doctorOf(user.s(QStringLiteral("userName")));
    return doctor ? med.deptName(doctor->deptId) : QString();
}

// The user name always comes first, so the line has at least one part; the others are added only
// when they apply.
QString meta(const Js& user) {
    QStringList parts{UserNames::isolate(user.s(QStringLiteral("userName")))};
    const QString depts = deptNames(user);
    if (!depts.isEmpty()) parts << depts;
    if (!isMain(user) && user.b(QStringLiteral("rightsCustom")))
        parts << L::t(QStringLiteral("users.customRights"));
    if (user.b(QStringLiteral("locked"))) parts << L::t(QStringLiteral("users.locked"));
    const QString last = user.s(QStringLiteral("lastLogin"));
    if (!last.isEmpty()) {
        // Written as the other times are, in its own order inside a right-to-left line.
        const std::optional<QDateTime> at = format::parseIso(last);
        parts << L::f(QStringLiteral("users.lastLogin"), {format::ltrRun(at ? format::ymdHm(*at) : last)});
    }
    return parts.join(QStringLiteral(" · "));
}

// Another user's picture is open to anyone signed in, the main user's only to the main user. The
// name comparison covers the main user's own record when the session does not carry the main flag.
bool canPic(const Js& user) {
    const MedEssentials& med = AppSession::med();
    if (!med.picsSent) return false;
    if (!isMain(user) || med.isMain) return true;
    return UserNames::same(user.s(QStringLiteral("userName")), AppSession::userName());
}

// Inside this function canPic is the argument and hides the function of that name. With roles and
// canPic true, an active reception user gets all six rows: access, edit, picture, password, stop,
// remove.
QList<ActionRow> actions(const Js& user, bool canPic) {
    const MedEssentials& med = AppSession::med();
    const bool roles = med.hasRoles();
    const bool depts = !med.depts.isEmpty();
    const QString uid = QString::number(user.i(QStringLiteral("uid")));
    const bool main = isMain(user);
    const bool doctor = isDoctor(user);
    QList<ActionRow> rows;
    // The main user's rights are fixed, so the access page is worth offering only to one who is a
    // doctor and has departments to choose from.
    if (roles && (!main || (doctor && depts)))
        rows.append({Action::access, QStringLiteral("userAccess-") + uid, L::t(QStringLiteral("acc.title")),
                     kShieldGlyph, 0, false});
    // Without roles there is no access page, so a doctor's department is changed through editDept
    // instead, provided the clinic has departments.
    if (!doctor || (!roles && depts))
        rows.append({doctor ? Action::editDept : Action::edit, QStringLiteral("userEdit-") + uid,
                     L::t(QStringLiteral("users.edit")), kEditGlyph, 1, false});
    if (canPic)
        rows.append({Action::picture, QStringLiteral("userPicAct-") + uid,
                     L::t(QStringLiteral("pic.userTitle")), kPhotoGlyph, 3, false});
    // The main user can be neither stopped nor given a new password from this sheet.
    if (!main) {
        rows.append({Action::password, QStringLiteral("userPass-") + uid,
                     L::t(QStringLiteral("users.newPass")), kKeyGlyph, 7, false});
        // Stopping and starting share Action::stop; label, glyph, colour and danger follow the
        // current state, so whoever handles the action has to look at the record to know which is
        // meant.
        const bool active = !stopped(user);
        rows.append({Action::stop, QStringLiteral("userStop-") + uid,
                     L::t(active ? QStringLiteral("users.stop") : QStringLiteral("users.start")),
                     active ? kBlockGlyph : kRestartGlyph, active ? 5 : 8, active});
    }
    if (!main && !doctor)
        rows.append({Action::remove, QStringLiteral("userDelete-") + uid,
                     L::t(QStringLiteral("users.delete")), kDeleteGlyph, 5, true});
    return rows;
}

}  // namespace user_record
