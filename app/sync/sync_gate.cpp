/*
 * Passes one busy flag between coroutines: exit leaves it set when it hands the gate to the front
 * waiter, so no tryEnter can slip in before that waiter resumes.
 */
#include "sync/sync_gate.h"

#include <QCoroSignal>
#include <algorithm>

#include "core/env/notifier.h"

struct SyncGate::Waiter {
    Notifier bell;
    bool handed = false;
};

bool SyncGate::tryEnter() {
    if (busy_) return false;
    busy_ = true;
    return true;
}

QCoro::Task<bool> SyncGate::enter(std::chrono::milliseconds limit) {
    if (tryEnter()) co_return true;
    auto waiter = std::make_shared<Waiter>();
    waiters_.push_back(waiter);
    auto ringing = qCoro(&waiter->bell, &Notifier::changed, limit);
    co_await ringing;
    // Handed over exactly when the limit ran out still counts: the gate is ours.
    if (waiter->handed) co_return true;
    // The limit ran out unserved; an entry left in line would later be handed a gate that nobody
    // gives back.
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
    co_return false;
}

void SyncGate::exit() {
    if (!waiters_.empty()) {
        std::shared_ptr<Waiter> next = waiters_.front();
        waiters_.pop_front();
        next->handed = true;
        next->bell.notify();
        return;
    }
    busy_ = false;
}
