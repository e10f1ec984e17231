/*
 * Settles which user a consent's doctor is, then looks up that user's licence and name in the
 * session's essentials. Each fallback runs only while the user is still empty.
 */
#include "ui/pages/consent/consent_doctor.h"

#include "data/local/app_session.h"
#include "ui/quick/quick_targets.h"

bool ConsentDoctor::isMe() const {
    // An empty user is never the signed-in one, even when the session has no user name.
    return !user.isEmpty() && user == AppSession::userName().toLower() && AppSession::med().doctor.isDoctor;
}

QCoro::Task<ConsentDoctor> ConsentDoctor::resolve(QString doctorUser, QString patientId) {
    const QString me = AppSession::userName().toLower();
    QString user = doctorUser.trimmed().toLower();
    if (user.isEmpty() && AppSession::med().doctor.isDoctor) user = me;
    if (user.isEmpty()) {
        QCoro::Task<QString> asking = quick_ui::usualDoctor(patientId);
        user = (co_await asking).toLower();
    }
    // Read after the wait: the essentials may have been replaced meanwhile.
    const MedEssentials& med = AppSession::med();
    if (user.isEmpty() && med.doctors.size() == 1) user = med.doctors.first().userName.toLower();
    // The signed-in doctor's own record is preferred to the clinic's list of doctors.
    if (!user.isEmpty() && user == me && med.doctor.isDoctor) {
        const QString full = med.doctor.fullName;
        co_return ConsentDoctor{med.doctor.licenseNo, full.isEmpty() ? AppSession::userDisplay() : full,
                                user};
    }
    if (const std::optional<MedDoctorItem> item = med.doctorOf(user))
        co_return ConsentDoctor{item->licenseNo, item->fullName.isEmpty() ? item->userName : item->fullName,
                                user};
    // A user the essentials do not list is kept, with licence and name empty.
    co_return ConsentDoctor{QString(), QString(), user};
}
