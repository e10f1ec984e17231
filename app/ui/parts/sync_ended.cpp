/*
 * Compares each change notice with the sync state remembered from the last, emitting ended() when
 * running turns to stopped.
 */
#include "ui/parts/sync_ended.h"

#include "sync/sync_service.h"

SyncEnded::SyncEnded(QObject* parent) : QObject(parent), running_(SyncService::syncing()) {
    connect(SyncService::changed(), &Notifier::changed, this, [this] {
        const bool running = SyncService::syncing();
        const bool ending = running_ && !running;
        running_ = running;
        if (ending) emit ended();
    });
}
