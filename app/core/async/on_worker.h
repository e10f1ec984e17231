#pragma once
// Work run on a background worker whose failure reaches the awaiting coroutine as it was thrown.
//
// QtConcurrent keeps only exceptions derived from QException; any other one (every std::runtime_error
// of ours) comes back as a QUnhandledException whose text is "std::exception", so the caller would
// show and log that instead of, say, "CryptProtectData failed". The job is therefore wrapped so that
// it never throws into QtConcurrent: its end is kept as a Settled and thrown again on the caller.
//
//     QCoro::Task<QByteArray> sealing = onWorker([key, bytes] { return VaultCipher::seal(key, bytes); });
//     const QByteArray sealed = co_await sealing;
#include <QThreadPool>
#include <QtConcurrent>
#include <type_traits>
#include <utility>

#include "core/async/settled.h"

namespace on_worker_detail {

template <typename Job, typename R = std::invoke_result_t<Job&>>
Settled<R> runKept(Job& job) {
    Settled<R> out;
    try {
        if constexpr (std::is_void_v<R>) {
            job();
        } else {
            out.value.emplace(job());
        }
    } catch (...) {
        out.failure = std::current_exception();
    }
    return out;
}

}  // namespace on_worker_detail

// Runs the job (a copy of it, with the copies it captured) on a thread of the pool and completes with
// its value; what the job throws is thrown here, on the awaiting thread, unchanged.
template <typename Job, typename R = std::invoke_result_t<Job&>>
QCoro::Task<R> onWorker(QThreadPool* pool, Job job) {
    QFuture<Settled<R>> running =
        QtConcurrent::run(pool, [job = std::move(job)]() mutable { return on_worker_detail::runKept(job); });
    Settled<R> done = co_await running;
    // The future keeps a copy of the result: dropped first, a shared value (a list) moves on to its
    // caller alone instead of being copied item by item when the caller changes it.
    running = QFuture<Settled<R>>();
    if constexpr (std::is_void_v<R>) {
        done.rethrow();
    } else {
        co_return done.take();
    }
}

// The same on Qt's shared pool.
template <typename Job, typename R = std::invoke_result_t<Job&>>
QCoro::Task<R> onWorker(Job job) {
    QCoro::Task<R> running = onWorker(QThreadPool::globalInstance(), std::move(job));
    co_return co_await running;
}
