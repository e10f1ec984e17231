#include "ui/parts/after_save.h"

#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "sync/sync_service.h"

namespace after_save {

QCoro::Task<> followUp(QString tag) {
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    // Offline, the entries wait in the outbox for the next sign-in.
    if (AppSession::offline()) co_return;
    Crash::run(
        []() -> QCoro::Task<> {
            QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
            co_await syncing;
        },
        tag);
}

}  // namespace after_save
