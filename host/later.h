#pragma once
// Awaiting a value that a web engine callback hands over later.
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <functional>
#include <memory>
#include <optional>

// A value to come: `deliver` is the callback to hand to the engine, `value` awaits it. A callback that
// is dropped without being called (its page went away) gives no value.
template <typename T>
class Later {
  public:
    Later() : promise_(std::make_shared<QPromise<T>>()) {
        promise_->start();
        future_ = promise_->future();
    }

    std::function<void(const T&)> deliver() const {
        return [p = promise_](const T& v) {
            if (p->future().isFinished()) return;
            p->addResult(v);
            p->finish();
        };
    }

    // Completes once delivered or dropped; the promise goes with this object, so callers keep it alive.
    QCoro::Task<std::optional<T>> value() {
        // Only the callbacks hold the promise from here: dropping them all finishes the future.
        promise_.reset();
        if (!future_.isFinished()) {
            QFutureWatcher<T> watcher;
            watcher.setFuture(future_);
            if (!future_.isFinished()) {
                auto finishing = qCoro(&watcher, &QFutureWatcherBase::finished);
                co_await finishing;
            }
        }
        if (future_.resultCount() == 0) co_return std::nullopt;
        co_return future_.result();
    }

  private:
    std::shared_ptr<QPromise<T>> promise_;
    QFuture<T> future_;
};
