#pragma once
// Driving asynchronous work from tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoro/QCoroTask>
#include <functional>

namespace testing_support {

// Runs a task to its end on the event loop and returns its value.
template <typename T>
T run(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void run(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Processes events until the condition holds or the time limit (in ms) has passed.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace testing_support
