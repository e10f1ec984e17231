#pragma once
// The session the screen benchmarks run in: Omar of clinic-a signed in on this device, and the
// device's store of that session open.
#include <QCoro/QCoroTask>
#include <functional>

#include "data/local/app_session.h"
#include "data/local/local_store.h"

namespace clinic_bench {

// Omar's sign-in as this device keeps it; offline, nothing asks a server.
inline void signInAsOmar(bool offline) {
    AppSession::setSnapshot(
        Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
    AppSession::setScope(QStringLiteral("clinic-a:omar"));
    AppSession::setOffline(offline);
}

// Omar signed in with the essentials of an open clinic, changed by `edit` first, and his store open.
inline void openClinic(bool offline, const std::function<void(MedEssentials&)>& edit = {}) {
    signInAsOmar(offline);
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    if (edit) edit(med);
    AppSession::setMed(med);
    QCoro::waitFor(LocalStore::useOwner(QStringLiteral("clinic-a:omar")));
}

}  // namespace clinic_bench
