/*
 * Passes a single turn between coroutines: run() waits in turn(), and the Turn it then holds calls
 * release() when the job leaves.
 */
#include "print/engine/serial_queue.h"

#include <QTimer>

bool SerialQueue::Awaiter::await_ready() const noexcept {
    ++queue->depth_;
    if (queue->busy_) return false;
    queue->busy_ = true;
    return true;
}

void SerialQueue::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    queue->waiting_.push_back(waiter);
}

QCoro::Task<> SerialQueue::turn() {
    co_await Awaiter{this};
}

QCoro::Task<> SerialQueue::run(std::function<QCoro::Task<>()> job) {
    auto waiting = turn();
    co_await waiting;
    Turn held(this);
    auto working = job();
    co_await working;
}

void SerialQueue::release() {
    --depth_;
    // While someone waits, busy_ stays set through the hand-over, so a job arriving before the
    // resume queues up instead of overtaking.
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    // The turn passes on from the event loop, not from inside the ending job's frame.
    QTimer::singleShot(0, [next] { next.resume(); });
}
