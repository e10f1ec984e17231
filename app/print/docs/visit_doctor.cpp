#include "print/docs/visit_doctor.h"

#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "data/records/med_visit.h"

namespace documents {

namespace {
QString nameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}
}  // namespace

VisitDoctor visitDoctor(const MedVisit& visit) {
    const MedEssentials& med = AppSession::med();
    const QString user = visit.DoctorUser.toLower();
    if (user.isEmpty())
        return {med.doctor.licenseNo, nameOr(med.doctor.fullName, visit.DoctorName), med.doctor.specialty, {}};
    if (UserNames::same(user, AppSession::userName()) && med.doctor.isDoctor)
        return {med.doctor.licenseNo, nameOr(med.doctor.fullName, visit.DoctorName), med.doctor.specialty, user};
    const QString key = UserNames::key(user);
    for (const auto& d : med.doctors)
        if (UserNames::key(d.userName) == key)
            return {d.licenseNo, nameOr(d.fullName, visit.DoctorName), d.specialty, user};
    return {{}, visit.DoctorName, {}, user};
}

}  // namespace documents
