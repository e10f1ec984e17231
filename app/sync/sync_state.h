#pragma once
// The sync service's in-memory state, shared by its files; nothing outside the service reads it.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "sync/sync_service.h"

namespace sync_state {

struct State {
    qint64 pendingCount = 0;
    bool syncing = false;
    long long changes = 0;
    int inQuiet = 0;
    bool reloginRefused = false;
    int netFails = 0;
    bool quietStopped = false;
    QDateTime quietPauseUntil = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QString lastQuietNote;
    QDateTime onlineOnlyAlertAt = QDateTime::fromSecsSinceEpoch(0);
    QDateTime lastPullUtc = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QDateTime lastFailedRetryUtc = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // A pull found the server behind this device's cursors and pulled from the start; the explicit
    // cycle tells the user and clears it.
    bool serverBehind = false;
};

State& state();
std::function<void(QString)>& warning();
std::function<QCoro::Task<std::optional<SavedLogin>>()>& savedLogin();
std::function<QCoro::Task<std::optional<QString>>()>& registrationCheck();

}  // namespace sync_state
