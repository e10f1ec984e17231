// Faults on the road to the server: whatever breaks, nothing saved on the device is lost and the
// server ends with one copy of everything.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "core/env/app_paths.h"
#include "data/bill_samples.h"
#include "data/local/file_vault.h"
#include "sync/sync_fixture.h"
#include "sync/sync_trace.h"

using testing_support::run;

namespace {

class PushFaults : public SyncTest {};

TEST_F(PushFaults, ASaveCommittedWhoseReplyIsLostIsSentAgainAndKeptOnce) {
    const MedPatient patient = savedPatient("Rana");
    MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 200)});
    run(MedStore::queuePay(visit, 80));
    server.inject("Med/PatientSave", {ClinicFault::Kind::CommitThenDrop, "", true, 0, {}, 1});
    server.inject("Med/VisitPay", {ClinicFault::Kind::CommitThenDrop, "", true, 0, {}, 1});

    for (int cycle = 0; cycle < 3 && !outbox().isEmpty(); ++cycle) run(SyncService::trySync());

    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_GE(server.count("Med/PatientSave"), 2);
    EXPECT_GE(server.count("Med/VisitPay"), 2);
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 1);
    ASSERT_EQ(bills.payments("clinic-a").size(), 1);
    EXPECT_EQ(bills.payments("clinic-a")[0].value("amount", 0.0), 80.0);
    EXPECT_EQ(value("SELECT Paid FROM MedVisit WHERE Id = ?", {visit.Id}).toDouble(), 80.0);
    EXPECT_EQ(value("SELECT COALESCE(PendingPaid, 0) FROM MedVisit WHERE Id = ?", {visit.Id}).toDouble(),
              0.0);
}

TEST_F(PushFaults, AConnectionClosedMidPushLeavesTheRestForTheNextCycle) {
    const MedPatient first = savedPatient("One");
    savedPatient("Two");
    const MedVisit v1 = savedVisit(first.Id);
    const MedVisit v2 = savedVisit(first.Id);
    server.inject("Med/VisitSave", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});

    const SyncService::Outcome cut = run(SyncService::trySync());
    EXPECT_EQ(cut, SyncService::Outcome(false, L::t("svc.unreach")));
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 2);
    EXPECT_TRUE(records.rows("clinic-a", Family::Visits).isEmpty());
    ASSERT_EQ(outbox().size(), 2);
    for (const PendingOp& op : outbox()) {
        EXPECT_EQ(op.kind, "visit");
        EXPECT_EQ(op.attempts, 0);
    }

    server.clearFaults();
    EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::n("svc.syncSent", 2)));
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(records.rows("clinic-a", Family::Visits).size(), 2);
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 2);
    (void)v1;
    (void)v2;
}

TEST_F(PushFaults, ARefusedEntryKeepsItsReasonAndTheOthersGoOn) {
    savedPatient("One");
    const qint64 refused = outbox()[0].id;
    savedPatient("Two");
    savedPatient("Three");
    server.inject("Med/PatientSave", {ClinicFault::Kind::Refuse, "Identity number taken", true, 0, {}, 1});
    EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(false, L::nf("svc.syncPartial", 1, {2, 1})));
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].id, refused);
    EXPECT_EQ(outbox()[0].lastError, QString("Identity number taken"));
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 2);
}

// The child half of the kill test: runs only when the parent starts it, against the parent's data
// folder and server, and pushes until it is killed.
TEST(SyncKilledChild, PushesUntilKilled) {
    const QByteArray data = qgetenv("NUV_SYNC_CHILD_DATA");
    if (data.isEmpty()) GTEST_SKIP() << "started by the kill test only";
    qputenv("LOCALAPPDATA", data);
    qputenv("XDG_CONFIG_HOME", qgetenv("NUV_SYNC_CHILD_CONFIG"));
    AppPaths::forget();
    FileVault::forgetKey();
    const QString scope = "clinic-a:omar";
    AppSession::setSnapshot(Js(OJson{{"ok", true}, {"user", {{"userName", "omar"}}}}));
    AppSession::setScope(scope);
    run(LocalStore::useOwner(scope));
    run(ApiClient::init());
    run(ApiClient::setMode("local"));
    run(ApiClient::setLocalUrl(QString::fromUtf8(qgetenv("NUV_SYNC_CHILD_SERVER"))));
    ASSERT_TRUE(run(ApiClient::login("clinic-a", "omar", "pw-omar", "")).b("ok"));
    run(SyncService::trySync());
    FAIL() << "the push was meant to be killed";
}

TEST_F(PushFaults, AProcessKilledMidPushSyncsToTheSameEndAfterARestart) {
    const MedPatient p1 = savedPatient("One");
    const MedPatient p2 = savedPatient("Two");
    const MedVisit v1 = savedVisit(p1.Id);
    const MedVisit v2 = savedVisit(p2.Id);
    // The first visit waits on the server until the child is killed: the push dies between the
    // patients it had sent and acknowledged (their lines are in the child's trace file, which this
    // process shares) and the visits it had not.
    server.inject("Med/VisitSave",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(20000), 1});
    db.reset();
    run(LocalStore::close());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NUV_SYNC_CHILD_DATA", qEnvironmentVariable("LOCALAPPDATA"));
    env.insert("NUV_SYNC_CHILD_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert("NUV_SYNC_CHILD_SERVER", server.baseUrl());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SyncKilledChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    const auto acknowledgedPatients = [] {
        QFile trace(SyncTrace::filePath());
        if (!trace.open(QIODevice::ReadOnly)) return 0;
        return static_cast<int>(QString::fromUtf8(trace.readAll()).count(QStringLiteral("   ✔ رقم الملف ")));
    };
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return server.count("Med/VisitSave") >= 1 && acknowledgedPatients() == 2; }, 30000));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    server.clearFaults();

    // The restart: this process opens the same database and syncs.
    db = run(LocalStore::db());
    EXPECT_EQ(outbox().size(), 2);  // the two visits: the one in flight and the one after it
    EXPECT_TRUE(run(SyncService::trySync()).first);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 2);
    EXPECT_EQ(records.rows("clinic-a", Family::Visits).size(), 2);
    for (const QString& id : {p1.Id, p2.Id})
        EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {id}).toInt(), 0);
    for (const QString& id : {v1.Id, v2.Id})
        EXPECT_EQ(value("SELECT Dirty FROM MedVisit WHERE Id = ?", {id}).toInt(), 0);
}

// The acknowledgement and the entry's deletion commit together: a deletion that fails leaves the
// row as the server had not yet answered and the entry waiting, and the next push ends both.
TEST_F(PushFaults, AFailureBetweenAcknowledgementAndDeletionLeavesRowAndEntryAsBefore) {
    struct AckFaultCase {
        const char* kind;
        const char* rowSql;  // the acknowledged columns of the record, by its id
    };
    const QList<AckFaultCase> cases{
        {"patient", "SELECT Dirty, FileNo, RegistryState, ServerStamp FROM MedPatient WHERE Id = ?"},
        {"visit", "SELECT Dirty, Version, ServerStamp FROM MedVisit WHERE Id = ?"},
        {"pay", "SELECT Paid, COALESCE(PendingPaid, 0) AS Pending FROM MedVisit WHERE Id = ?"},
    };
    for (const AckFaultCase& c : cases) {
        SCOPED_TRACE(c.kind);
        run(db->exec("DELETE FROM PendingOp"));
        const MedPatient patient = savedPatient("Rana");
        MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 200)});
        run(MedStore::queuePay(visit, 80));
        const QString recordId = QString::fromLatin1(c.kind) == "patient" ? patient.Id : visit.Id;
        qint64 failing = 0;
        for (const PendingOp& op : outbox())
            if (op.kind == c.kind) failing = op.id;
        ASSERT_NE(failing, 0);
        run(db->exec(QStringLiteral("CREATE TRIGGER keep_outbox BEFORE DELETE ON PendingOp WHEN OLD.Id = %1 "
                                    "BEGIN SELECT RAISE(ABORT, 'outbox deletion refused'); END")
                         .arg(failing)));
        // No acknowledgement of another kind touches these columns of the record.
        const QList<DbRow> before = run(db->rows(c.rowSql, {recordId}));
        ASSERT_EQ(before.size(), 1);
        push();
        const QList<DbRow> afterFailure = run(db->rows(c.rowSql, {recordId}));
        run(db->exec("DROP TRIGGER keep_outbox"));

        const std::optional<PendingOp> kept = entry(failing);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->attempts, 1);
        ASSERT_TRUE(kept->lastError);
        EXPECT_TRUE(kept->lastError->contains("outbox deletion refused")) << kept->lastError->toStdString();
        EXPECT_EQ(afterFailure, before);

        const PushCounts retried = push();
        EXPECT_EQ(retried.failed, 0);
        EXPECT_TRUE(outbox().isEmpty());
        const QList<DbRow> done = run(db->rows(c.rowSql, {recordId}));
        ASSERT_EQ(done.size(), 1);
        EXPECT_NE(done, before);
        if (QString::fromLatin1(c.kind) == "pay") {
            EXPECT_EQ(done[0].value("Paid").toDouble(), 80.0);
            EXPECT_EQ(done[0].value("Pending").toDouble(), 0.0);
        } else {
            EXPECT_EQ(done[0].value("Dirty").toInt(), 0);
        }
    }
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 3);
    EXPECT_EQ(bills.payments("clinic-a").size(), 3);
}

}  // namespace
