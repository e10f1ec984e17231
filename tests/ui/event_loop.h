#pragma once
// Driving a user's steps from inside a running event loop, as in the application: taps arrive from
// the loop, and deferred deletions and queued calls run in the order the loop gives them.
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace ui_test {

// Runs `act` from the loop, then keeps the loop going until `done` holds or a guard against
// hanging runs out; returns whether `done` held.
inline bool inEventLoop(const std::function<void()>& act, const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, act);
    poll.start(5);
    guard.start(5000);
    loop.exec();
    return done();
}

// Runs `step` from the loop later, after what is already queued.
inline void later(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

// The task's value once it completes, or nothing when it has not completed before the guard runs
// out (a test of a wake-up fails instead of hanging).
template <typename T>
std::optional<T> settle(QCoro::Task<T>&& task) {
    // Shared with the waiting coroutine, which may still wake after a failed test has moved on.
    auto out = std::make_shared<std::optional<T>>();
    auto wait = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
        *o = co_await t;
    };
    auto waiting = wait(std::move(task), out);
    inEventLoop([] {}, [&] { return out->has_value(); });
    return *out;
}

}  // namespace ui_test
