/*
 * Drives the sync service through explicit cycles (`trySync`) and quiet ones (`quietCycle`)
 * against a test clinic server, and checks what the user is told, what stays in the outbox and
 * what the trace records. A test sets the session and injects faults first, then runs a cycle,
 * because a fault only affects requests that come after it. The session, the clock source, the
 * language and the service's counters are static state shared by the steps of a test, so later
 * expectations often depend on what an earlier cycle left behind.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class SyncCycles : public SyncTest {
  protected:
    SyncService::Outcome trySync() { return run(SyncService::trySync()); }
    void quiet() { run(SyncService::quietCycle()); }
    void refusePull(const QString& message) {
        // The last value limits the fault to one request, so the next pull is answered normally
        // without `clearFaults()`.
        server.inject("Med/Changes", {ClinicFault::Kind::Refuse, message, true, 0, {}, 1});
    }
};

TEST_F(SyncCycles, WithoutSessionOrInTheDemoNothingIsTried) {
    AppSession::setSnapshot(std::nullopt);
    EXPECT_EQ(trySync(), SyncService::Outcome(false, L::t("svc.noSession")));
    // A session now exists, so the next refusal can only come from the demo flag.
    AppSession::setSnapshot(Js(OJson{{"ok", true}}));
    AppSession::setDemo(true);
    EXPECT_EQ(trySync(), SyncService::Outcome(false, L::t("demo.noServer")));
    AppSession::setDemo(false);
    // Both refusals must come before any network use, the liveness ping included.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SyncCycles, TheSummarySaysWhatWasSentAndRefused) {
    // With an empty outbox the summary is the plain success text, without a count.
    EXPECT_EQ(trySync(), SyncService::Outcome(true, L::t("svc.syncOk")));

    savedPatient("A");
    savedPatient("B");
    savedPatient("C");
    EXPECT_EQ(trySync(), SyncService::Outcome(true, L::n("svc.syncSent", 3)));
    EXPECT_EQ(SyncService::pendingCount(), 0);

    savedPatient("D");
    savedPatient("E");
    savedPatient("F");
    // Only one of the three saves meets this fault. The cycle goes on past it: 2 are sent, 1 stays
    // pending, and the outcome is false although most of the work went through.
    server.inject("Med/PatientSave", {ClinicFault::Kind::Refuse, "taken", true, 0, {}, 1});
    EXPECT_EQ(trySync(), SyncService::Outcome(false, L::nf("svc.syncPartial", 1, {2, 1})));
    EXPECT_EQ(SyncService::pendingCount(), 1);
    // The expected text stops before the pulled figures, so the check depends only on the 2 sent
    // and the 1 failed.
    EXPECT_TRUE(traced("نتيجة الدورة: رُفعت 2 · فشلت 1 · نزلت "));
    EXPECT_TRUE(SyncTrace::lines().last().endsWith(" · بقي 1"));
}

// One change sent, then one refused: the summary agrees with the count in each language.
TEST_F(SyncCycles, TheSummaryOfOneChangeAgreesWithItsNumber) {
    // The language is global, so the one found at the start is put back at the end.
    const QString startLang = L::lang();
    struct Case {
        const char* lang;
        const char* sent;
        const char* refused;
    };
    // The sentences are written out instead of being looked up with `L::n`, so a wrong plural form
    // in a translation makes the test fail.
    const Case cases[] = {
        {"en", "1 transaction posted to the server and cleared from the device",
         "0 posted, 1 rejected by the server — kept on the device with the reason"},
        {"fr", "1 opération envoyée au serveur et retirée de l'appareil",
         "Envoyées : 0 ; 1 refusée par le serveur — conservée sur l'appareil avec le motif"},
        {"ar", "أُرسلت حركة واحدة إلى الخادم وحُذفت من الجهاز",
         "أُرسل 0، ورفض الخادم 1 — محفوظة على الجهاز مع السبب"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        run(L::setLang(QString::fromLatin1(c.lang)));
        savedPatient(QStringLiteral("One ") + QLatin1String(c.lang));
        EXPECT_EQ(trySync(), SyncService::Outcome(true, QString::fromUtf8(c.sent)));
        savedPatient(QStringLiteral("Refused ") + QLatin1String(c.lang));
        server.inject("Med/PatientSave", {ClinicFault::Kind::Refuse, "taken", true, 0, {}, 1});
        EXPECT_EQ(trySync(), SyncService::Outcome(false, QString::fromUtf8(c.refused)));
        // The refused change would otherwise stay in the outbox, and the next language would start
        // with one change too many for its count of 1.
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            run(MedStore::dropPending(op));
    }
    run(L::setLang(startLang));
}

// A failed pull is not "nothing pending": the reason reaches the user.
TEST_F(SyncCycles, AnExplicitSyncWhosePullFailedSaysWhy) {
    refusePull("Clinic suspended");
    EXPECT_EQ(trySync(), SyncService::Outcome(false, "Clinic suspended"));
}

TEST_F(SyncCycles, AnUnreachableServerIsReportedAndMarksTheSessionOffline) {
    // This fault has no limit of one request, so it lasts until `clearFaults()`. The ping comes
    // before the push, so its failure ends the cycle early.
    server.inject("MedAccount/Ping", {ClinicFault::Kind::Drop});
    EXPECT_EQ(trySync(), SyncService::Outcome(false, L::t("svc.unreach")));
    EXPECT_TRUE(AppSession::offline());
    EXPECT_TRUE(traced("فشل تأمين جلسة حيّة — المزامنة متوقفة"));

    server.clearFaults();
    // One successful cycle is enough to bring the session back online.
    EXPECT_EQ(trySync(), SyncService::Outcome(true, L::t("svc.syncOk")));
    EXPECT_FALSE(AppSession::offline());
}

TEST_F(SyncCycles, APushCutByTheNetworkIsReportedAsUnreachableAlsoForAnOnlineOnlyUser) {
    // `workMode` 1 makes this an online-only user: lost contact gives a warning instead of
    // switching the session to offline.
    AppSession::setSnapshot(Js(OJson::parse(R"({"ok":true,"user":{"userName":"omar","workMode":1}})")));
    QStringList warnings;
    SyncService::setOnWarning([&warnings](QString text) { warnings << text; });
    savedPatient("A");
    // The ping still succeeds here, so the connection is lost in the middle of the push, after the
    // cycle has passed its liveness check.
    server.inject("Med/PatientSave", {ClinicFault::Kind::Drop});
    EXPECT_EQ(trySync(), SyncService::Outcome(false, L::t("svc.unreach")));
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(warnings, QStringList{L::t("svc.onlineOnly")});
    // The cut change was not confirmed, so it must stay queued for a later cycle.
    EXPECT_EQ(outbox().size(), 1);
}

TEST_F(SyncCycles, TwoExplicitSyncsAtOnceTheSecondIsRefusedAtOnce) {
    // The delay holds the first cycle at its ping for 300 ms, long enough for the second call to
    // find it running.
    server.inject("MedAccount/Ping",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(300), 1});
    // The task is started without `run`, since the fixture's own `trySync()` would wait for its
    // end. A QCoro task runs at once up to its first suspension, so `syncing()` is already true on
    // the next line.
    QCoro::Task<SyncService::Outcome> first = SyncService::trySync();
    EXPECT_TRUE(SyncService::syncing());
    const SyncService::Outcome second = trySync();
    EXPECT_EQ(second, SyncService::Outcome(false, L::t("svc.syncBusy")));
    // The first cycle is not disturbed by the refused one and still has to be run to its end
    // before the state is checked.
    EXPECT_EQ(run(std::move(first)).first, true);
    EXPECT_FALSE(SyncService::syncing());
}

TEST_F(SyncCycles, AnExplicitSyncDuringAQuietCycleWaitsForItAndRuns) {
    // Only the first pull is delayed, which keeps the quiet cycle running while the explicit one
    // is asked for.
    server.inject("Med/Changes", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(300), 1});
    QCoro::Task<> quietRunning = SyncService::quietCycle();
    EXPECT_TRUE(SyncService::inQuiet());
    const SyncService::Outcome outcome = trySync();
    EXPECT_EQ(outcome, SyncService::Outcome(true, L::t("svc.syncOk")));
    run(std::move(quietRunning));
    // One pull belongs to each cycle: the explicit sync does its own work after the wait and does
    // not borrow the quiet cycle's result.
    EXPECT_EQ(server.count("Med/Changes"), 2);
}

TEST_F(SyncCycles, QuietNetworkFailuresMarkTheSessionOfflineOnceOnTheSecond) {
    // The fault stays for all the cycles below. The first failure is only counted; the second
    // marks the session offline, raises the change count and writes the note.
    server.inject("Med/Changes", {ClinicFault::Kind::Drop});
    const QString note = "تحديث تلقائي: لا وصول للخادم";
    quiet();
    EXPECT_EQ(SyncService::netFails(), 1);
    EXPECT_FALSE(AppSession::offline());
    const long long changes = SyncService::changeCount();
    quiet();
    EXPECT_TRUE(AppSession::offline());
    EXPECT_GT(SyncService::changeCount(), changes);
    EXPECT_EQ(tracedCount(note), 1);
    // Once offline, a quiet cycle checks the server with a ping before it pulls, so the ping must
    // fail too for a third failure to be counted. The note is not written again.
    server.inject("MedAccount/Ping", {ClinicFault::Kind::Drop});
    quiet();
    EXPECT_EQ(SyncService::netFails(), 3);
    EXPECT_EQ(tracedCount(note), 1);
}

TEST_F(SyncCycles, AQuietPullRefusalPausesQuietCyclesUntilAnExplicitSync) {
    // A fixed clock makes the pause exact: refused at 10:00:00, quiet cycles are held until
    // 10:02:00, 120 seconds later.
    QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    Clock::setSource([&now] { return now; });
    refusePull("busy");
    quiet();
    EXPECT_EQ(SyncService::quietPauseUntil(), now.addSecs(120));
    EXPECT_FALSE(SyncService::quietAllowed());
    EXPECT_TRUE(traced("تحديث تلقائي: رفض الخادم السحب: busy"));
    quiet();
    EXPECT_EQ(server.count("Med/Changes"), 1);  // paused: not even tried

    // An explicit sync ignores the pause, and its success lifts it although the clock has not
    // moved.
    EXPECT_TRUE(trySync().first);
    EXPECT_TRUE(SyncService::quietAllowed());
}

TEST_F(SyncCycles, ARefusedSavedCredentialStopsQuietCyclesUntilAnExplicitSyncReachesTheServer) {
    // An offline session makes the quiet cycle start with the ping, which is refused until the
    // faults are cleared, and so brings the saved login into play.
    AppSession::setOffline(true);
    server.inject("MedAccount/Ping", {ClinicFault::Kind::Refuse, "", false, 0, {}, -1});
    SyncService::setSavedLogin([]() -> QCoro::Task<std::optional<SavedLogin>> {
        co_return SavedLogin{"clinic-a", "omar", "wrong", ""};
    });
    quiet();
    EXPECT_TRUE(SyncService::quietStopped()) << SyncTrace::lines().join("\n").toStdString();
    EXPECT_TRUE(traced("يعود بعد مزامنة صريحة ناجحة"));

    server.clearFaults();
    SyncService::setSavedLogin([]() -> QCoro::Task<std::optional<SavedLogin>> {
        co_return SavedLogin{"clinic-a", "omar", "pw-omar", ""};
    });
    // A quiet cycle would not run any more at this point; only an explicit sync that succeeds
    // lifts the stop.
    const SyncService::Outcome outcome = trySync();
    EXPECT_TRUE(outcome.first) << outcome.second.toStdString() << SyncTrace::lines().join("\n").toStdString();
    EXPECT_FALSE(SyncService::quietStopped());
}

TEST_F(SyncCycles, TheOnlineOnlyWarningComesAtMostEveryTwentySeconds) {
    QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    Clock::setSource([&now] { return now; });
    AppSession::setSnapshot(Js(OJson::parse(R"({"ok":true,"user":{"userName":"omar","workMode":1}})")));
    int shown = 0;
    SyncService::setOnWarning([&shown](QString) { ++shown; });
    SyncService::wentOffline();
    // At 19 seconds the warning is held back, and that silent call does not restart the interval:
    // one second later, 20 seconds after the first warning, it is shown again.
    now = now.addSecs(19);
    SyncService::wentOffline();
    EXPECT_EQ(shown, 1);
    now = now.addSecs(1);
    SyncService::wentOffline();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(AppSession::offline());
}

TEST_F(SyncCycles, AQuietCycleTracesItsPushButNotItsOwnSteps) {
    savedPatient("A");
    // The refusal makes the pull produce a reason, which must appear once in the quiet cycle's own
    // line and not also in the pull's line.
    refusePull("busy");
    quiet();
    EXPECT_TRUE(traced("تحديث تلقائي — رفع الصندوق"));
    EXPECT_TRUE(traced("الصندوق يحوي 1 حركة"));
    EXPECT_EQ(server.count("MedAccount/Ping"), 0);  // online: no liveness check
    EXPECT_FALSE(traced("  السحب: busy"));          // the pull's own line is quiet
    EXPECT_TRUE(traced("تحديث تلقائي: رفض الخادم السحب: busy"));
}

TEST_F(SyncCycles, ASuccessfulQuietPullSendsItsCountsEvenWhenNothingCame) {
    // Declared before `listening`, so it is destroyed after it and the connected lambda cannot
    // write to a dead list.
    QList<PullCounts> events;
    QObject listening;  // the connection ends with the test
    QObject::connect(SyncService::pulled(), &PulledFeed::pulled, &listening,
                     [&events](const PullCounts& c) { events << c; });
    quiet();
    // The row is put straight on the server, so the second cycle has one patient to bring while
    // the first had none.
    records.put("clinic-a", Family::Patients, OJson{{"Id", "p-s"}, {"Name", "From server"}});
    quiet();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].total(), 0);
    EXPECT_EQ(events[1].patients, 1);
    EXPECT_TRUE(traced("تحديث تلقائي: نزل 1 مريض · 0 زيارة · 0 مرفق · 0 موعد · 0 نتيجة"));
}

TEST_F(SyncCycles, AfterAnOnlineSignInTheOutboxIsSentAndOtherScopesAreNamed) {
    savedPatient("Mine");
    // The row is written directly to the table because it belongs to another user's scope, which
    // the signed-in session would not write to.
    run(
        db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) VALUES "
                 "('clinic-a:lina', 'patient', 'p-l', '{}', '', '2026-03-01T09:00:00')"));
    SyncService::afterOnlineLogin();
    // `afterOnlineLogin()` starts its cycle in the background, so the test waits both for the
    // outbox to empty and for the cycle to end; the outbox alone can be empty while the pull is
    // still running.
    ASSERT_TRUE(testing_support::waitUntil([this] { return outbox().isEmpty() && !SyncService::syncing(); }));
    EXPECT_TRUE(traced("════ دخول أونلاين — دفع الصندوق وسحب التغييرات ════"));
    EXPECT_TRUE(traced("النطاق: clinic-a:omar"));
    EXPECT_TRUE(traced("⚠ 1 حركة تحت نطاق آخر «clinic-a:lina» لن تُرحّل بهذا الدخول"));
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 1);
    // The other user's change must be reported but neither sent nor removed.
    EXPECT_EQ(run(LocalStore::pendingCount("clinic-a:lina")), 1);
}

TEST_F(SyncCycles, WaitIdleReturnsAtOnceWhenNoCycleRuns) {
    run(SyncService::waitIdle());
    // With no cycle running the gate is free, so the wait has nothing to hold it and leaves the
    // gate free.
    EXPECT_FALSE(SyncService::gate().busy());
}

}  // namespace
