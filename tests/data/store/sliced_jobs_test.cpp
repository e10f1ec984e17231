/*
 * Checks sliced_jobs::run, which splits a count of items into slices, calls a job with the bounds
 * of each slice and joins the lists it gets back. Each test builds the task first and drives it to
 * its end with the blocking run helper.
 */
#include <gtest/gtest.h>

#include <QList>
#include <atomic>
#include <stdexcept>

#include "data/store/sliced_jobs.h"
#include "support/async.h"

using testing_support::run;

TEST(SlicedJobs, ResultsComeBackInItemOrderWhateverTheSlice) {
    struct Case {
        qsizetype n, slice;
    };
    // No items, a single one, a remainder (10 by 3), an even split (12 by 4) and a slice larger
    // than the whole.
    const Case cases[] = {{0, 4}, {1, 4}, {10, 3}, {12, 4}, {7, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " items by " << c.slice);
        QCoro::Task<QList<qsizetype>> making =
            sliced_jobs::run<qsizetype>(c.n, c.slice, [](qsizetype from, qsizetype to) {
                QList<qsizetype> out;
                for (qsizetype i = from; i < to; ++i) out.append(i * i);
                return out;
            });
        const QList<qsizetype> made = run(std::move(making));
        ASSERT_EQ(made.size(), c.n);
        for (qsizetype i = 0; i < c.n; ++i) EXPECT_EQ(made[i], i * i);
    }
}

TEST(SlicedJobs, TheFirstFailureInItemOrderComesBackOnceEverySliceEnded) {
    std::atomic<int> ended{0};
    QCoro::Task<QList<int>> making = sliced_jobs::run<int>(40, 10, [&ended](qsizetype from, qsizetype) {
        struct Ending {
            std::atomic<int>& count;
            // The destructor runs on a normal return and on a throw alike, so failing slices are
            // counted too.
            ~Ending() { ++count; }
        } ending{ended};
        if (from == 10) throw std::runtime_error("slice at 10");
        if (from == 30) throw std::runtime_error("slice at 30");
        return QList<int>(10, 1);
    });
    try {
        run(std::move(making));
        ADD_FAILURE() << "no failure came back";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "slice at 10");
    }
    EXPECT_EQ(ended.load(), 4);
}
