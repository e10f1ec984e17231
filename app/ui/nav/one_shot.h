#pragma once
// A value handed over once to one waiting coroutine. The waiter resumes from the event loop, never
// inside the hand-over, and nothing ties its wake-up to the sender: a dialog or page that deletes
// itself right after handing over its result still wakes its waiter (a queued signal to a deleted
// receiver would be dropped, leaving the waiter suspended for good).
#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

template <typename T>
class OneShot {
  public:
    // The first value wins; later ones are ignored. Copies share the same slot.
    void set(T value) const {
        if (s_->value) return;
        s_->value = std::move(value);
        if (auto waiter = std::exchange(s_->waiter, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    bool isSet() const { return s_->value.has_value(); }

    // `co_await shot.wait()` gives the value, at once when it is already there.
    auto wait() const {
        struct Awaiter {
            std::shared_ptr<State> s;
            bool await_ready() const noexcept { return s->value.has_value(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { s->waiter = h; }
            T await_resume() { return *s->value; }
        };
        return Awaiter{s_};
    }

  private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> s_ = std::make_shared<State>();
};
