/*
 * Answers yes-or-no questions about an entry from its own fields, the user's loaded rights and,
 * where needed, the user name. The referral test also decides which entries open as tickets and
 * which status text they show.
 */
#include "data/records/appt_rights.h"

#include "core/l10n/l10n.h"

namespace appt_rights {

// Two empty names do not match, so an entry without a doctor belongs to nobody.
bool sameUser(const QString& a, const QString& b) {
    return !a.isEmpty() && a.toLower() == b.toLower();
}

bool isReferral(const MedAppt& entry, const MedEssentials& med) {
    if (!entry.isTicket()) return false;
    const std::optional<MedDeptItem> dept = med.dept(entry.DeptId);
    // The order matters: an unknown department ends the test before dept is dereferenced.
    return !dept || dept->kind == 1 || entry.DoctorUser.trimmed().isEmpty();
}

bool canMoveAppt(const MedAppt& entry, const MedEssentials& med, const QString& userName) {
    if (med.canBook()) return true;
    if (med.medical() && sameUser(entry.DoctorUser, userName)) return true;
    return med.isStaff() && !entry.DeptId.isEmpty() &&
           med.myDepts.contains(entry.DeptId, Qt::CaseInsensitive);
}

bool canWorkTicket(const MedAppt& entry, const MedEssentials& med, const QString& userName) {
    if (entry.DeptId.isEmpty()) return false;
    // For staff the department alone decides; being named as the doctor adds nothing.
    if (med.isStaff()) return med.myDepts.contains(entry.DeptId, Qt::CaseInsensitive);
    if (!med.medical()) return false;
    if (med.access == QLatin1String("full")) return true;
    return sameUser(entry.DoctorUser, userName) || sameUser(entry.ForDoctor, userName);
}

bool opensTicket(const MedAppt& entry, const MedEssentials& med) {
    return isReferral(entry, med) || (entry.isTicket() && med.isStaff());
}

QString statusText(const MedAppt& entry, const MedEssentials& med) {
    if (entry.Status == 2 && isReferral(entry, med)) return L::t(QStringLiteral("tk.s2"));
    const QString statusKey = QStringLiteral("med.apS") + QString::number(entry.Status);
    return L::t(statusKey);
}

}  // namespace appt_rights
