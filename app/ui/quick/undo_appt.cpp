/*
 * Cancels an appointment by reading its stored state, changing the status and saving it, then runs
 * the follow-up and raises the counter. The raise comes last, so an exception in an earlier step
 * skips it.
 */
#include "ui/quick/undo_appt.h"

#include <exception>
#include <optional>

#include "core/log/crash.h"
#include "data/store/med_store.h"
#include "ui/parts/after_save.h"

namespace quick_flows {

QCoro::Task<> undoAppt(QString id) {
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(id);
        std::optional<MedAppt> stored = co_await reading;
        // Called in, done or cancelled meanwhile: the undo comes too late.
        if (!stored || stored->Status > 1) co_return;
        // A second undo of the same appointment reads this 5, which is above 1, and returns
        // without saving.
        stored->Status = 5;
        QCoro::Task<> saving = MedStore::saveAppt(*stored);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("QuickUndo.Sync"));
        co_await following;
        quickChanged().raise();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Crash::log(failure, QStringLiteral("QuickUndo"));
}

ChangeCounter& quickChanged() {
    // Created at the first call and shared by all callers.
    static ChangeCounter counter;
    return counter;
}

}  // namespace quick_flows
