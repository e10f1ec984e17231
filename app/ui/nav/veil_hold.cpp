/*
 * Keeps one count of live holds for the whole process and runs a waiting callback when it falls to
 * zero or the time limit passes. Construction adds one; release() takes it off once, guarded by
 * held_, so the destructor may call it again. The count has no lock and relies on staying on one
 * thread.
 */
#include "ui/nav/veil_hold.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "core/env/notifier.h"

namespace {

int& veilHolds() {
    static int holds = 0;
    return holds;
}

// Raised when the last hold goes.
Notifier* veilFreed() {
    static Notifier freed;
    return &freed;
}

}  // namespace

VeilHold::VeilHold() {
    ++veilHolds();
}

VeilHold::~VeilHold() {
    release();
}

void VeilHold::release() {
    if (!held_) return;
    held_ = false;
    if (--veilHolds() == 0) veilFreed()->notify();
}

void VeilHold::whenFree(QObject* context, std::function<void()> lift) {
    if (veilHolds() == 0) {
        lift();
        return;
    }
    // Whichever comes first, the last release or the time limit, lifts; the other finds it done.
    auto once = std::make_shared<std::function<void()>>(std::move(lift));
    auto run = [once] {
        if (auto f = std::exchange(*once, {})) f();
    };
    // As a child of the context, the timer dies with it and takes its connections along, so `lift`
    // does not run afterwards.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, run);
    QObject::connect(veilFreed(), &Notifier::changed, timer, [run, timer] {
        run();
        timer->deleteLater();
    });
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(kMaxMs);
}
