/*
 * Holds one process-wide handler for exceptions that escape spawned tasks; while none is set, they
 * are dropped.
 */
#include "core/log/uncaught.h"

namespace {
Uncaught::Handler& handler() {
    static Uncaught::Handler h;
    return h;
}
}  // namespace

void Uncaught::setHandler(Handler h) {
    handler() = std::move(h);
}

void Uncaught::report(std::exception_ptr error) {
    if (handler()) handler()(std::move(error));
}

void Uncaught::spawn(QCoro::Task<> task) {
    // The task is a parameter, not a capture, so it lives in the coroutine's frame after the
    // lambda object is gone.
    [](QCoro::Task<> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            Uncaught::report(std::current_exception());
        }
    }(std::move(task));
}
