#pragma once
// Driving asynchronous work from tests.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <exception>
#include <functional>
#include <optional>

namespace testing_support {

// Runs a task to its end on the event loop and returns its value; a failure of the task is rethrown
// here (QCoro::waitFor alone would swallow it and never return).
template <typename T>
T run(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    auto guarded = [](QCoro::Task<T> t, std::exception_ptr* e) -> QCoro::Task<std::optional<T>> {
        try {
            T value = co_await t;
            co_return std::optional<T>(std::move(value));
        } catch (...) {
            *e = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> out = QCoro::waitFor(guarded(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}
inline void run(QCoro::Task<>&& task) {
    std::exception_ptr error;
    auto guarded = [](QCoro::Task<> t, std::exception_ptr* e) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            *e = std::current_exception();
        }
    };
    QCoro::waitFor(guarded(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}

// Processes events until the condition holds or the time limit (in ms) has passed. The loop sleeps
// until an event comes; a short timer wakes it for conditions that change without one (another
// thread's state), so a long wait does not spin a core.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(2);
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace testing_support
