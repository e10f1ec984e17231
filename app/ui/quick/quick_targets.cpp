#include "ui/quick/quick_targets.h"

namespace quick_ui {

QList<QuickTarget> quickTargets(const MedEssentials& med, const QString& userName) {
    QList<QuickTarget> out;
    for (const MedDoctorItem& d : med.doctors) {
        QStringList clinical;
        for (const QString& id : d.deptIds)
            if (const std::optional<MedDeptItem> dept = med.dept(id); dept && dept->kind != 1) clinical << id;
        out.append({d.userName, d.fullName.isEmpty() ? d.userName : d.fullName,
                    clinical.size() == 1 ? clinical[0] : QString(), false});
    }
    if (out.isEmpty() && med.doctor.isDoctor) out.append({userName, med.doctor.fullName, QString(), false});
    for (const MedDeptItem& dept : med.depts)
        if (dept.kind == 1) out.append({QString(), dept.name, dept.id, true});
    return out;
}

}  // namespace quick_ui
