// The booking targets: the clinic's doctors with their one clinical department, the signed-in doctor
// when the clinic lists none, then the service departments.
#include "ui/quick/quick_targets.h"

#include <gtest/gtest.h>

namespace {

// Flattens each target to one line, such as "doc sami|Dr Sami|c1", so that a single comparison
// checks the kind, the fields and the order.
QStringList quickTargetsText(const QList<QuickTarget>& targets) {
    QStringList out;
    for (const QuickTarget& t : targets)
        out << (t.isDept ? QStringLiteral("dept ") : QStringLiteral("doc ")) + t.userName + u'|' +
                   t.displayName + u'|' + t.deptId;
    return out;
}

TEST(QuickTargets, DoctorsComeFirstThenServiceDepartments) {
    MedEssentials med;
    med.depts = {MedDeptItem{"c1", "Dental", "", 0}, MedDeptItem{"x1", "X-ray", "", 1},
                 MedDeptItem{"c2", "Eyes", "", 0}, MedDeptItem{"l1", "Lab", "", 1}};
    // Sami names his department directly. Huda has two clinical ones, so none is chosen, and her
    // empty display name falls back to the user name. Rami's x1 is a service department, which
    // leaves c2 as his only clinical one. Nour's department is not in the list and becomes empty.
    med.doctors = {MedDoctorItem("sami", "Dr Sami", "", {}, 2, "c1"),
                   MedDoctorItem("huda", "", "", {}, 2, {}, QStringList{"c1", "c2"}),
                   MedDoctorItem("rami", "Dr Rami", "", {}, 2, {}, QStringList{"x1", "c2"}),
                   MedDoctorItem("nour", "Dr Nour", "", {}, 2, "gone")};
    // Omar is a doctor too, but must not appear while the clinic lists others.
    med.doctor.isDoctor = true;
    EXPECT_EQ(quickTargetsText(quick_ui::quickTargets(med, "omar")),
              (QStringList{"doc sami|Dr Sami|c1", "doc huda|huda|", "doc rami|Dr Rami|c2",
                           "doc nour|Dr Nour|", "dept |X-ray|x1", "dept |Lab|l1"}));
}

TEST(QuickTargets, ASignedInDoctorStandsInOnlyWhenTheClinicListsNoDoctor) {
    MedEssentials med;
    med.doctor.isDoctor = true;
    med.doctor.fullName = "Dr Omar";
    EXPECT_EQ(quickTargetsText(quick_ui::quickTargets(med, "omar")), QStringList{"doc omar|Dr Omar|"});
    med.doctor.isDoctor = false;
    EXPECT_TRUE(quick_ui::quickTargets(med, "omar").isEmpty());
}

}  // namespace
