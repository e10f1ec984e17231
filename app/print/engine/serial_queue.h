#pragma once
// Runs jobs on the print view strictly one after the other, in the order asked for; a failed job never
// stops the ones behind it.
#include <QCoro/QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT SerialQueue {
  public:
    SerialQueue() = default;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Starts `job` once every job queued before it has ended (with a value or an error); completes with
    // the job's own value or error. UI thread only.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> job) {
        auto waiting = turn();
        co_await waiting;
        Turn held(this);
        auto working = job();
        co_return co_await working;
    }
    QCoro::Task<> run(std::function<QCoro::Task<>()> job);

    // Jobs started or waiting (tests and the benchmark read it).
    int depth() const { return depth_; }

  private:
    // Ends a job's turn when the job's coroutine leaves, by value or by error.
    struct Turn {
        explicit Turn(SerialQueue* q) : queue(q) {}
        ~Turn() { queue->release(); }
        SerialQueue* queue;
    };
    struct Awaiter {
        SerialQueue* queue;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    QCoro::Task<> turn();
    void release();

    bool busy_ = false;
    int depth_ = 0;
    std::deque<std::coroutine_handle<>> waiting_;
};
