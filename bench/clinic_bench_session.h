#pragma once
// The session the screen benchmarks run in: Omar of clinic-a signed in on this device, and the
// device's store of that session open.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/med_essentials.h"

namespace clinic_bench {

// Omar's sign-in as this device keeps it, under the user name `user`; offline, nothing asks a
// server.
inline void signInAsOmar(bool offline, const QString& user = QStringLiteral("omar")) {
    AppSession::setSnapshot(
        Js(OJson::parse(QStringLiteral(R"({"ok": true, "user": {"name": "Omar", "userName": "%1"}})")
                            .arg(user)
                            .toStdString())));
    AppSession::setScope(QStringLiteral("clinic-a:") + user);
    AppSession::setOffline(offline);
}

// Omar signed in with the essentials of an open clinic, changed by `edit` first, and his store open.
inline void openClinic(bool offline, const std::function<void(MedEssentials&)>& edit = {},
                       const QString& user = QStringLiteral("omar")) {
    signInAsOmar(offline, user);
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    if (edit) edit(med);
    AppSession::setMed(med);
    QCoro::waitFor(LocalStore::useOwner(QStringLiteral("clinic-a:") + user));
}

// Open every day from 8:00 to 20:00 in slots of 20 minutes.
inline WorkHours everyDayHours() {
    WorkHours hours;
    hours.days = QStringLiteral("1111111");
    hours.from = 8 * 60;
    hours.to = 20 * 60;
    hours.slot = 20;
    hours.explicit_ = true;
    return hours;
}

}  // namespace clinic_bench
