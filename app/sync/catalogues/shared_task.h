#pragma once
// One operation that several callers share: the first call starts it and every call made while it
// runs awaits that same operation and gets its value or its failure. Once it has ended the next call
// starts it anew, unless the operation is kept for the whole run (a load done once). UI thread.
#include <QCoro/QCoroTask>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

template <typename T>
class SharedTask {
  public:
    enum class Ended { Forget, Keep };
    explicit SharedTask(Ended ended = Ended::Forget) : state_(std::make_shared<State>()) {
        state_->ended = ended;
    }

    // Forgets the operation, running or ended, so that the next call starts anew; whoever awaits a
    // running one still gets its end.
    void forget() {
        state_->future.reset();
        ++state_->generation;
    }

    QCoro::Task<T> join(std::function<QCoro::Task<T>()> start) {
        QFuture<T> pending = state_->future ? *state_->future : begin(std::move(start));
        if constexpr (std::is_void_v<T>) {
            co_await pending;
        } else {
            co_return co_await pending;
        }
    }

  private:
    struct State {
        Ended ended = Ended::Forget;
        std::optional<QFuture<T>> future;
        unsigned long long generation = 0;
    };

    QFuture<T> begin(std::function<QCoro::Task<T>()> start) {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        state_->future = future;
        const unsigned long long generation = ++state_->generation;
        [](std::shared_ptr<State> state, std::function<QCoro::Task<T>()> start,
           std::shared_ptr<QPromise<T>> p, unsigned long long generation) -> QCoro::Task<> {
            std::exception_ptr failure;
            std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
            try {
                QCoro::Task<T> working = start();
                if constexpr (std::is_void_v<T>) {
                    co_await working;
                    value = true;
                } else {
                    value.emplace(co_await working);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            // Cleared before the callers resume, so that one of them may start the next run.
            if (state->generation == generation && state->ended == Ended::Forget) state->future.reset();
            if (failure) {
                p->setException(failure);
            } else if constexpr (!std::is_void_v<T>) {
                p->addResult(std::move(*value));
            }
            p->finish();
        }(state_, std::move(start), promise, generation);
        return future;
    }

    std::shared_ptr<State> state_;
};
