#include "ui/start/close_down.h"

#include <exception>

#include "core/log/crash.h"
#include "data/local/local_store.h"
#include "sync/auto_sync.h"
#include "sync/sync_service.h"

namespace close_down {

QCoro::Task<> run() {
    // No new cycle may start and reopen the database once it is closed.
    AutoSync::setEnabled(false);
    std::exception_ptr failure;
    try {
        QCoro::Task<> settling = SyncService::waitIdle();
        co_await settling;
        QCoro::Task<> closing = LocalStore::close();
        co_await closing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Crash::log(failure, QStringLiteral("App.CloseDown"));
}

}  // namespace close_down
