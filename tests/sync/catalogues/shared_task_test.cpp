/*
 * Checks how SharedTask lets callers that arrive while an operation runs share that one run. The
 * helper coroutines count their starts and pause for a timer, so two join() calls can overlap, and
 * the number returned tells which start a result came from. Each test ends by showing whether a
 * later call starts anew.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>
#include <stdexcept>

#include "support/async.h"
#include "sync/catalogues/shared_task.h"

using testing_support::run;

namespace {

// Completes after a turn of the event loop with the next number.
QCoro::Task<int> nextAfterATurn(int& started) {
    // Taken before the pause, so a later start cannot change the number this run returns.
    const int n = ++started;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    co_return n;
}

QCoro::Task<int> failAfterATurn(int& started) {
    ++started;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    throw std::runtime_error("no luck");
}

TEST(SharedTasks, CallersWhileItRunsShareOneRunAndTheNextCallStartsAnew) {
    SharedTask<int> op;
    int started = 0;
    QCoro::Task<int> first = op.join([&] { return nextAfterATurn(started); });
    // The first run is still waiting on its timer, so this function is not called and the caller
    // gets the first run's 1.
    QCoro::Task<int> second = op.join([&] { return nextAfterATurn(started); });
    EXPECT_EQ(run(std::move(first)), 1);
    EXPECT_EQ(run(std::move(second)), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(run(op.join([&] { return nextAfterATurn(started); })), 2);
}

TEST(SharedTasks, AKeptOperationRunsOnceForTheWholeRun) {
    // With Keep a finished result is given to later callers as well, until forget() clears it.
    SharedTask<int> op(SharedTask<int>::Ended::Keep);
    int started = 0;
    EXPECT_EQ(run(op.join([&] { return nextAfterATurn(started); })), 1);
    EXPECT_EQ(run(op.join([&] { return nextAfterATurn(started); })), 1);
    EXPECT_EQ(started, 1);
    op.forget();
    EXPECT_EQ(run(op.join([&] { return nextAfterATurn(started); })), 2);
}

TEST(SharedTasks, AFailureReachesEveryCallerAndIsNotKept) {
    SharedTask<int> op;
    int started = 0;
    QCoro::Task<int> first = op.join([&] { return failAfterATurn(started); });
    QCoro::Task<int> second = op.join([&] { return failAfterATurn(started); });
    EXPECT_THROW(run(std::move(first)), std::runtime_error);
    EXPECT_THROW(run(std::move(second)), std::runtime_error);
    EXPECT_EQ(started, 1);
    // The failed run was the first start, so a result of 2 shows that the failure was cleared and
    // new work began.
    EXPECT_EQ(run(op.join([&] { return nextAfterATurn(started); })), 2);
}

TEST(SharedTasks, VoidOperationsShareAndPassFailuresOn) {
    SharedTask<void> op;
    int started = 0;
    auto work = [&]() -> QCoro::Task<> {
        QCoro::Task<int> waiting = nextAfterATurn(started);
        co_await waiting;
    };
    QCoro::Task<> first = op.join(work);
    QCoro::Task<> second = op.join(work);
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(started, 1);
    auto bad = [&]() -> QCoro::Task<> {
        QCoro::Task<int> waiting = failAfterATurn(started);
        co_await waiting;
    };
    EXPECT_THROW(run(op.join(bad)), std::runtime_error);
    // An operation that ends before its first pause is cleared the same way.
    int quick = 0;
    auto done = [&]() -> QCoro::Task<> {
        ++quick;
        co_return;
    };
    run(op.join(done));
    // done() finishes inside join() itself, so no later turn of the event loop can do the
    // clearing. A count of 2 shows that the first run was not held.
    run(op.join(done));
    EXPECT_EQ(quick, 2);
}

}  // namespace
