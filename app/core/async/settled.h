#pragma once
// The end of a task kept for later: its value or its failure, so that a coroutine can clean up after
// the work (close a copy, open a gate, log) and only then pass the failure on.
//
// The house rule for awaiting: every QCoro::Task is bound to a named local before `co_await`, since
// g++ 12 mishandles temporaries that live across a suspension in a co_await expression; and nothing
// is awaited inside a catch block. So:
//
//     QCoro::Task<Settled<>> moving = settle(copy->move());
//     const Settled<> moved = co_await moving;
//     QCoro::Task<> closing = copy->close();
//     co_await closing;
//     moved.rethrow();
#include <QCoro/QCoroTask>
#include <QCoroFuture>
#include <QFuture>
#include <exception>
#include <optional>
#include <utility>

template <typename T = void>
struct Settled {
    std::optional<T> value;
    std::exception_ptr failure;

    explicit operator bool() const { return !failure; }
    void rethrow() const {
        if (failure) std::rethrow_exception(failure);
    }
    // The value, or the failure thrown again.
    T take() {
        rethrow();
        return std::move(*value);
    }
};

template <>
struct Settled<void> {
    std::exception_ptr failure;

    explicit operator bool() const { return !failure; }
    void rethrow() const {
        if (failure) std::rethrow_exception(failure);
    }
};

// Awaits the task and keeps how it ended; never throws.
template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task) {
    Settled<T> out;
    try {
        out.value.emplace(co_await task);
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

inline QCoro::Task<Settled<>> settle(QCoro::Task<> task) {
    Settled<> out;
    try {
        co_await task;
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

// The same for work handed to a worker thread.
template <typename T>
QCoro::Task<Settled<T>> settle(QFuture<T> future) {
    Settled<T> out;
    try {
        out.value.emplace(co_await future);
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

inline QCoro::Task<Settled<>> settle(QFuture<void> future) {
    Settled<> out;
    try {
        co_await future;
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}
