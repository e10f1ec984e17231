/*
 * Checks that onWorker() runs a job on a pool thread and brings its value or its exception back
 * through the task it returns. run() drives each task to its end on the calling thread. Both forms
 * are used, with and without a pool of the test's own.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <stdexcept>

#include "core/async/on_worker.h"
#include "support/async.h"

using testing_support::run;

TEST(OnWorker, TheJobRunsOffTheCallersThreadAndItsValueComesBack) {
    QThread* caller = QThread::currentThread();
    QCoro::Task<QThread*> asking = onWorker([] { return QThread::currentThread(); });
    EXPECT_NE(run(std::move(asking)), caller);
    QCoro::Task<QList<int>> listing = onWorker([] { return QList<int>{1, 2, 3}; });
    EXPECT_EQ(run(std::move(listing)), (QList<int>{1, 2, 3}));
}

TEST(OnWorker, AFailureReachesTheCallerAsThrown) {
    // QtConcurrent alone would hand back a QUnhandledException reading "std::exception".
    struct Case {
        const char* what;
        bool onOwnPool;
        bool returnsValue;
    };
    const Case cases[] = {{"the file cannot be read", false, true},
                          {"the file cannot be written", false, false},
                          {"the pool's job failed", true, true}};
    QThreadPool own;
    own.setMaxThreadCount(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        try {
            if (c.returnsValue) {
                // The spelled-out return type is needed: a body that only throws would deduce void
                // and would not fit Task<int>.
                auto job = [what]() -> int { throw std::runtime_error(what); };
                QCoro::Task<int> failing = c.onOwnPool ? onWorker(&own, job) : onWorker(job);
                run(std::move(failing));
            } else {
                QCoro::Task<> failing = onWorker([what] { throw std::runtime_error(what); });
                run(std::move(failing));
            }
            // Reached only when run() returned normally; it does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no failure came back";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), what);
        }
    }
}

TEST(OnWorker, JobsOnAOneThreadPoolRunInTheOrderStarted) {
    QThreadPool own;
    own.setMaxThreadCount(1);
    QList<int> order;  // written only by the pool's one thread
    QCoro::Task<> first = onWorker(&own, [&order] {
        // The sleep gives a second thread time to overtake: run side by side, the jobs would leave
        // {2, 1}.
        QThread::msleep(30);
        order.append(1);
    });
    QCoro::Task<> second = onWorker(&own, [&order] { order.append(2); });
    // Awaiting in reverse shows that the order comes from when the jobs were started, not from
    // when they are awaited.
    run(std::move(second));
    run(std::move(first));
    EXPECT_EQ(order, (QList<int>{1, 2}));
}
