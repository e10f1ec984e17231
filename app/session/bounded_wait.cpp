/*
 * Races a job against a timer and gives whichever ends first: true for the job, false for the
 * limit. The job is not cancelled when time runs out, and a job that fails also counts as ended in
 * time.
 */
#include "session/bounded_wait.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTimer>
#include <memory>

namespace {

struct BoundedRace {
    QPromise<bool> promise;
    bool settled = false;
    void end(bool inTime) {
        // The loser of the race still calls this later, and must not add a second result.
        if (settled) return;
        settled = true;
        promise.addResult(inTime);
        promise.finish();
    }
};

}  // namespace

QCoro::Task<bool> boundedWait(std::function<QCoro::Task<>()> job, std::chrono::milliseconds limit) {
    auto race = std::make_shared<BoundedRace>();
    race->promise.start();
    QFuture<bool> ended = race->promise.future();
    QTimer::singleShot(limit, [race] { race->end(false); });
    // The work and the race are parameters, not captures: the coroutine keeps its parameters,
    // while the lambda object is gone after this statement.
    [](std::function<QCoro::Task<>()> work, std::shared_ptr<BoundedRace> waiting) -> QCoro::Task<> {
        try {
            QCoro::Task<> running = work();
            co_await running;
        } catch (...) {
        }
        waiting->end(true);
    }(std::move(job), race);
    co_return co_await ended;
}
