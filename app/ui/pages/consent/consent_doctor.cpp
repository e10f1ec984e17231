#include "ui/pages/consent/consent_doctor.h"

#include "data/local/app_session.h"

bool ConsentDoctor::isMe() const {
    return !user.isEmpty() && user == AppSession::userName().toLower() && AppSession::med().doctor.isDoctor;
}

ConsentDoctor ConsentDoctor::resolve(const QString& doctorUser) {
    const MedEssentials& med = AppSession::med();
    const QString me = AppSession::userName().toLower();
    QString user = doctorUser.trimmed().toLower();
    if (user.isEmpty() && med.doctor.isDoctor) user = me;
    if (user.isEmpty() && med.doctors.size() == 1) user = med.doctors.first().userName.toLower();
    if (!user.isEmpty() && user == me && med.doctor.isDoctor) {
        const QString full = med.doctor.fullName;
        return {med.doctor.licenseNo, full.isEmpty() ? AppSession::userDisplay() : full, user};
    }
    if (const std::optional<MedDoctorItem> item = med.doctorOf(user))
        return {item->licenseNo, item->fullName.isEmpty() ? item->userName : item->fullName, user};
    return {QString(), QString(), user};
}
