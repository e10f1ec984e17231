#pragma once
// Shared set-up of the sync benchmarks: a signed-in user of "clinic-a" with the owner's database open,
// the HTTP client pointed at a clinic server stand-in on loopback, and a way to run a task to its end.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "support/clinic_stand_in.h"

namespace sync_bench {

inline const QString owner = QStringLiteral("clinic-a:omar");
inline const QString slug = QStringLiteral("clinic-a");

template <typename T>
T finish(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void finish(QCoro::Task<>&& task) {
    QCoro::waitFor(std::move(task));
}

// Points the HTTP client at the stand-in and signs the user in there (added to it when `add`).
inline void useStandIn(testing_support::ClinicStandIn& standIn, bool add) {
    if (add)
        standIn.addUser(slug, QStringLiteral("omar"), QStringLiteral("pw"), QStringLiteral("Omar"), true);
    finish(ApiClient::setLocalUrl(standIn.server().baseUrl()));
    finish(ApiClient::login(slug, QStringLiteral("omar"), QStringLiteral("pw"), QString()));
}

// Signs in on the stand-in and opens the owner's database.
inline void signIn(testing_support::ClinicStandIn& standIn) {
    AppSession::setSnapshot(Js(OJson::parse(R"({"ok": true, "user": {"userName": "omar"}})")));
    AppSession::setScope(owner);
    finish(LocalStore::useOwner(owner));
    finish(ApiClient::init());
    finish(ApiClient::setMode(QStringLiteral("local")));
    useStandIn(standIn, true);
}

}  // namespace sync_bench
