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
#include <type_traits>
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

template <typename Work>
struct SettledOf;
template <typename T>
struct SettledOf<QCoro::Task<T>> {
    using type = T;
};
template <typename T>
struct SettledOf<QFuture<T>> {
    using type = T;
};

// Awaits the task (or the worker's future) and keeps how it ended; never throws.
template <typename Work, typename T = typename SettledOf<Work>::type>
QCoro::Task<Settled<T>> settle(Work work) {
    Settled<T> out;
    try {
        if constexpr (std::is_void_v<T>)
            co_await work;
        else
            out.value.emplace(co_await work);
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}
