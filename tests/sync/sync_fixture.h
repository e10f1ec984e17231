#pragma once
// Sync tests: the store fixture's signed-in user "omar" of "clinic-a", talking to a clinic server
// stand-in on loopback that keeps the clinic's records; every in-memory state of the sync service,
// its timer and its trace starts afresh.
#include <QDir>
#include <QFile>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/net_log.h"
#include "data/med_store_fixture.h"
#include "net/api_client.h"
#include "net/net_state.h"
#include "support/clinic_stand_in.h"
#include "sync/auto_sync.h"
#include "sync/sync_service.h"
#include "sync/sync_trace.h"

class SyncTest : public MedStoreTest {
  protected:
    using ClinicServer = testing_support::ClinicServer;
    using ClinicFault = testing_support::ClinicFault;
    using ClinicReply = testing_support::ClinicReply;
    using ClinicRequest = testing_support::ClinicRequest;
    using Family = testing_support::Family;

    void SetUp() override {
        MedStoreTest::SetUp();
        standIn.addUser("clinic-a", "omar", "pw-omar", "Omar Haddad", true);
        standIn.addUser("clinic-a", "lina", "pw-lina", "Lina Saad");
        testing_support::run(ApiClient::init());
        testing_support::run(ApiClient::setMode("local"));
        testing_support::run(ApiClient::setLocalUrl(server.baseUrl()));
        signIn("omar", "pw-omar");
        SyncService::clearMemory();
        AutoSync::clearMemory();
        NetState::setSilent(false);
        testing_support::run(SyncTrace::clear());
        NetLog::clear();
        SyncService::setSavedLogin([]() -> QCoro::Task<std::optional<SavedLogin>> {
            co_return SavedLogin{"clinic-a", "omar", "pw-omar", ""};
        });
        // What the service's start-up installs: a lost session is healed by the silent re-login.
        ApiClient::setReloginHook([]() -> QCoro::Task<bool> { return SyncService::relogin(); });
        server.clearLog();
    }
    void TearDown() override {
        // A cycle a test started without waiting for it ends here, while its server still answers.
        testing_support::waitUntil([] { return !SyncService::gate().busy(); }, 20000);
        ApiClient::setReloginHook({});
        SyncService::setSavedLogin({});
        SyncService::setOnWarning({});
        SyncService::clearMemory();
        AutoSync::clearMemory();
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    void signIn(const QString& user, const QString& password) {
        const Js reply = testing_support::run(ApiClient::login("clinic-a", user, password, ""));
        ASSERT_TRUE(reply.b("ok")) << reply.raw().dump();
    }

    // Another device of the clinic starts as the user of `deviceScope`: its own database and sign-in,
    // nothing of the other device's cycles in memory, its automatic timer off (a timer an earlier
    // test started ticks on in this process, and a quiet cycle of its own at any moment would turn
    // a test's explicit syncs away as busy).
    void becomeDevice(const QString& user, const QString& password, const QString& deviceScope) {
        db.reset();
        testing_support::run(LocalStore::close());
        AppSession::setSnapshot(Js(OJson{{"ok", true}, {"user", {{"userName", user.toStdString()}}}}));
        AppSession::setScope(deviceScope);
        AppSession::setOffline(false);
        med_store::clearMemory();
        testing_support::run(LocalStore::useOwner(deviceScope));
        db = testing_support::run(LocalStore::db());
        signIn(user, password);
        SyncService::setSavedLogin([user, password]() -> QCoro::Task<std::optional<SavedLogin>> {
            co_return SavedLogin{"clinic-a", user, password, ""};
        });
        SyncService::clearMemory();
        AutoSync::clearMemory();
    }

    // An outbox entry written as it stands, for kinds and payloads no screen would make.
    PendingOp queued(const QString& kind, const QString& recordId, const QString& payload,
                     const QString& descr = "", int attempts = 0) {
        testing_support::run(
            db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts) "
                     "VALUES (?, ?, ?, ?, ?, '2026-03-01T09:00:00', ?)",
                     {scope, kind, recordId, payload, descr, attempts}));
        return outbox().back();
    }
    std::optional<PendingOp> entry(qint64 id) {
        for (const PendingOp& op : outbox())
            if (op.id == id) return op;
        return std::nullopt;
    }

    // A patient saved on the device, with its outbox entry.
    MedPatient savedPatient(const QString& name) {
        MedPatient p;
        p.Name = name;
        p.Phone = "0933000111";
        testing_support::run(MedStore::save(p));
        return p;
    }
    MedVisit savedVisit(const QString& patientId, QList<MedCharge> charges = {}) {
        MedVisit v;
        v.PatientId = patientId;
        v.DoctorUser = "omar";
        v.VisitDate = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
        v.Complaint = "Cough";
        v.Charges = std::move(charges);
        testing_support::run(MedStore::saveVisit(v));
        return v;
    }

    // The record paths the server was asked, in order.
    QStringList pushedPaths() const {
        QStringList out;
        for (const ClinicRequest& r : server.requests())
            if (r.path != "Med/Changes" && r.path != "MedAccount/Ping" && r.path != "MedAccount/Login")
                out << r.path;
        return out;
    }
    static bool traced(const QString& text) {
        for (const QString& line : SyncTrace::lines())
            if (line.contains(text)) return true;
        return false;
    }
    static int tracedCount(const QString& text) {
        int n = 0;
        for (const QString& line : SyncTrace::lines()) n += line.contains(text) ? 1 : 0;
        return n;
    }
    PushCounts push(std::optional<QList<PendingOp>> only = {}, bool quiet = false) {
        return testing_support::run(SyncService::push(scope, std::move(only), quiet));
    }

    testing_support::ClinicStandIn standIn;
    ClinicServer& server = standIn.server();
    testing_support::ClinicRecords& records = standIn.records();
    testing_support::ClinicBills& bills = standIn.bills();
};
