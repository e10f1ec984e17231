/*
 * Checks that the gate lets one holder in at a time, passes to waiters in the order they came, and
 * drops a waiter whose time limit runs out.
 */
#include <gtest/gtest.h>

#include "support/async.h"
#include "sync/sync_gate.h"

using testing_support::run;
using namespace std::chrono_literals;

namespace {

TEST(SyncGateTest, OneHolderAtATime) {
    SyncGate gate;
    EXPECT_TRUE(gate.tryEnter());
    EXPECT_FALSE(gate.tryEnter());
    gate.exit();
    EXPECT_FALSE(gate.busy());
    EXPECT_TRUE(gate.tryEnter());
    gate.exit();
}

TEST(SyncGateTest, WaitersAreServedFirstComeFirstServed) {
    SyncGate gate;
    ASSERT_TRUE(gate.tryEnter());
    QStringList order;
    // The task starts at the call, so both waiters are queued before the gate is first released.
    // The name is taken by value because the coroutine outlives the call.
    auto waiter = [&](QString name) -> QCoro::Task<> {
        QCoro::Task<bool> entering = gate.enter(5s);
        if (co_await entering) order << name;
    };
    QCoro::Task<> first = waiter("first");
    QCoro::Task<> second = waiter("second");
    EXPECT_EQ(gate.waiting(), 2);
    gate.exit();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !order.isEmpty(); }));
    EXPECT_EQ(order, QStringList{"first"});
    EXPECT_TRUE(gate.busy());
    // Releasing handed the gate to "first", which never leaves by itself, so this exit is on its
    // behalf and lets "second" in.
    gate.exit();
    EXPECT_TRUE(testing_support::waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"first", "second"}));
    gate.exit();
    EXPECT_FALSE(gate.busy());
    run(std::move(first));
    run(std::move(second));
}

TEST(SyncGateTest, AWaiterWhoseLimitPassedIsRemovedAndTheGateStaysWithItsHolder) {
    SyncGate gate;
    ASSERT_TRUE(gate.tryEnter());
    EXPECT_FALSE(run(gate.enter(20ms)));
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_TRUE(gate.busy());
    gate.exit();
    EXPECT_FALSE(gate.busy());
}

}  // namespace
