/*
 * Turns the clinic's essentials into an ordered list of booking targets and moves a patient's
 * usual doctor to the front on request. The overload without arguments only feeds the session's
 * data to the other one, so the rules for the list live in one place. Both joins share one helper
 * that drops blank items.
 */
#include "ui/quick/quick_targets.h"

#include <algorithm>

#include "data/local/app_session.h"
#include "data/store/med_store.h"

namespace {

QString quickJoinVisible(const QStringList& items, const QString& separator) {
    QStringList shown;
    for (const QString& item : items)
        if (!item.trimmed().isEmpty()) shown << item;
    return shown.join(separator);
}

}  // namespace

namespace quick_ui {

QList<QuickTarget> quickTargets(const MedEssentials& med, const QString& userName) {
    QList<QuickTarget> out;
    for (const MedDoctorItem& d : med.doctors) {
        QStringList clinical;
        // An id the essentials do not know and a department of kind 1 are both skipped. A doctor
        // with one clinic and one service department so gets the clinic's id; with two clinics
        // left, deptId stays empty.
        for (const QString& id : d.deptIds)
            if (const std::optional<MedDeptItem> dept = med.dept(id); dept && dept->kind != 1) clinical << id;
        out.append({d.userName, d.fullName.isEmpty() ? d.userName : d.fullName,
                    clinical.size() == 1 ? clinical[0] : QString(), false});
    }
    // Must come before the departments are appended: at this point the list is empty exactly when
    // med.doctors is.
    if (out.isEmpty() && med.doctor.isDoctor) out.append({userName, med.doctor.fullName, QString(), false});
    for (const MedDeptItem& dept : med.depts)
        if (dept.kind == 1) out.append({QString(), dept.name, dept.id, true});
    return out;
}

QList<QuickTarget> quickTargets() {
    return quickTargets(AppSession::med(), AppSession::userName());
}

QList<QuickTarget> _usualFirst(QList<QuickTarget> targets, const QString& usual) {
    if (usual.isEmpty()) return targets;
    // The name as given: an upper-case `usual` is not a lower-case user name and matches nothing.
    std::stable_partition(targets.begin(), targets.end(),
                          [&](const QuickTarget& t) { return !t.isDept && t.userName.toLower() == usual; });
    return targets;
}

QCoro::Task<QString> usualDoctor(QString patientId) {
    QCoro::Task<QString> reading = MedStore::usualDoctor(patientId);
    co_return co_await reading;
}

QString joinNonEmpty(const QStringList& items) {
    return quickJoinVisible(items, QStringLiteral("، "));
}

QString joinDotPlain(const QStringList& items) {
    return quickJoinVisible(items, QStringLiteral(" · "));
}

}  // namespace quick_ui
