#pragma once
// The one gate of all sync cycles: at most one holder at a time, waiters served first come, first
// served. Used on the UI thread only.
#include <QCoro/QCoroTask>
#include <chrono>
#include <deque>
#include <memory>

#include "app_export.h"

class NUV_APP_EXPORT SyncGate {
  public:
    // Takes the gate when it is free.
    bool tryEnter();
    // Takes the gate, waiting in line for it up to the limit; false when the limit passed first.
    QCoro::Task<bool> enter(std::chrono::milliseconds limit);
    // Hands the gate to the first waiter still waiting, or frees it.
    void exit();
    bool busy() const { return busy_; }
    int waiting() const { return static_cast<int>(waiters_.size()); }

  private:
    struct Waiter;
    bool busy_ = false;
    std::deque<std::shared_ptr<Waiter>> waiters_;
};
