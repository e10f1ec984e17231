#include <gtest/gtest.h>

#include "core/env/prefs.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class AutoSyncTick : public SyncTest {
  protected:
    void SetUp() override {
        SyncTest::SetUp();
        Clock::setSource([this] { return now; });
        AutoSync::setEnabled(true);
    }
    void TearDown() override {
        AutoSync::setEnabled(false);
        SyncTest::TearDown();
    }
    // Runs one tick and tells whether it started a cycle.
    bool ticked() {
        const int before = server.count("Med/Changes");
        run(AutoSync::tick());
        return server.count("Med/Changes") > before;
    }
    void later(int seconds) { now = now.addSecs(seconds); }

    QDateTime now{QDate(2026, 3, 5), QTime(10, 0), Qt::UTC};
};

TEST_F(AutoSyncTick, WithoutAServerValueAClinicIsSyncedEveryThirtySeconds) {
    EXPECT_EQ(AutoSync::secondsFor(slug), 30);
    EXPECT_TRUE(ticked());  // nothing ran yet: the reference is the epoch
    later(29);
    EXPECT_FALSE(ticked());
    later(1);
    EXPECT_TRUE(ticked());
}

// One row of the interval table: what the server asks for, whether the session is offline, and the
// second at which a tick must act.
struct IntervalCase {
    const char* name;
    int server;
    bool offline;
    int firesAfter;  // seconds; 0: never
};

// With 10 from the server and the session offline, the floor of 60 applies: nothing at 59 seconds,
// a run at 60. The 120 row shows that the floor only raises short intervals.
TEST_F(AutoSyncTick, TheIntervalFollowsTheServerAndTheOfflineFloor) {
    const QList<IntervalCase> cases{
        {"zero turns it off", 0, false, 0},
        {"ten while offline becomes sixty", 10, true, 60},
        {"ten online stays ten", 10, false, 10},
        {"one hundred twenty while offline stays", 120, true, 120},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoSync::clearMemory();
        // Each case is a device that has never heard an interval: none in memory, none kept.
        run(run(Prefs::instance())->remove(AutoSync::key(slug)));
        AutoSync::setEnabled(true);
        records.setSyncSeconds(c.server);
        run(AutoSync::tick());  // the first run after start brings the server's interval
        ASSERT_EQ(AutoSync::secondsFor(slug), c.server);
        AppSession::setOffline(c.offline);
        // Offline, a tick first checks the server: let that check fail so the session stays offline.
        if (c.offline) server.inject("MedAccount/Ping", {ClinicFault::Kind::Drop});
        // Pings are counted along with pulls, because an offline tick whose ping is dropped never
        // gets as far as "Med/Changes".
        const int before = server.count("Med/Changes") + server.count("MedAccount/Ping");
        auto fired = [&] {
            run(AutoSync::tick());
            return server.count("Med/Changes") + server.count("MedAccount/Ping") > before;
        };
        if (c.firesAfter == 0) {
            later(3600);
            EXPECT_FALSE(fired());
        } else {
            later(c.firesAfter - 1);
            EXPECT_FALSE(fired());
            later(1);
            EXPECT_TRUE(fired());
        }
        // Undoes the case's fault and offline state; the extra hour makes the next case's first
        // tick due whatever ran last.
        server.clearFaults();
        AppSession::setOffline(false);
        SyncService::clearMemory();
        later(3600);
    }
}

// The pull happens at second 100, so the next run is due at 130: ticks at 105 and 129 do nothing.
// Counted from the first tick, the one at 105 would already have fired.
TEST_F(AutoSyncTick, AnExplicitPullCountsAsTheLastRun) {
    run(AutoSync::tick());
    later(100);
    run(SyncService::trySync());
    later(5);
    EXPECT_FALSE(ticked());
    later(24);
    EXPECT_FALSE(ticked());
    later(1);
    EXPECT_TRUE(ticked());
}

TEST_F(AutoSyncTick, ReturningToTheApplicationRunsACycleAtOnceAndHidingStopsTicks) {
    run(AutoSync::tick());
    AutoSync::setEnabled(false);
    // Sixty seconds is twice the default interval, so only the switch can be holding this tick
    // back.
    later(60);
    EXPECT_FALSE(ticked());
    later(1);
    const int before = server.count("Med/Changes");
    AutoSync::returned();
    // `returned` hands back nothing to await, so the test waits for the request to arrive.
    EXPECT_TRUE(testing_support::waitUntil([&] { return server.count("Med/Changes") > before; }));
    EXPECT_TRUE(AutoSync::enabled());
}

TEST_F(AutoSyncTick, AForcedTickWaitsForQuietCyclesToBeAllowed) {
    run(AutoSync::tick());
    AppSession::setVerifying(true);
    AutoSync::returned();
    later(1);
    // Only one second has passed since the last run, so the tick that succeeds below owes it to
    // the force and not to the interval.
    EXPECT_FALSE(ticked());
    AppSession::setVerifying(false);
    EXPECT_TRUE(ticked()) << SyncTrace::lines().join("\n").toStdString();  // the force was kept
}

TEST_F(AutoSyncTick, TheIntervalIsRememberedPerClinicOnTheDevice) {
    run(AutoSync::start());
    AutoSync::remember("clinic-b", 90);
    // A value of -1 must leave the remembered 90 in place.
    AutoSync::remember("clinic-b", -1);
    EXPECT_TRUE(testing_support::waitUntil([] {
        Prefs* p = run(Prefs::instance());
        return p->getString(AutoSync::key("clinic-b")) == QString("90");
    }));
    AutoSync::clearMemory();  // as after a restart: read back from the preference
    EXPECT_EQ(AutoSync::secondsFor("clinic-b"), 90);
    EXPECT_EQ(AutoSync::secondsFor("clinic-c"), 30);
}

}  // namespace
