#pragma once
// The sync service: pushes the outbox of the signed-in account to the clinic server, pulls the
// server's changes into the local copy, keeps the session alive, and tells screens what is waiting.
// Explicit cycles (a screen, a sign-in, the network coming back) report a summary; quiet cycles (the
// automatic timer) report only through notices. One gate serialises every cycle. Everything runs on
// the UI thread.
//
// The implementation is split by concern: sync_service.cpp (state, notices, offline marking,
// connectivity), sync_session.cpp (liveness check and silent re-login), sync_push.cpp,
// sync_pull.cpp, sync_cycles.cpp (the explicit and the quiet cycle); their shared state is in
// sync_state.h.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/env/notifier.h"
#include "core/log/async_context.h"
#include "data/local/pending_op.h"
#include "sync/pull_counts.h"
#include "sync/pulled_feed.h"
#include "sync/sync_gate.h"

// What a push did: entries acknowledged and deleted, entries refused or failed, and whether a
// network failure cut it short (the entries from the cut on are untouched).
struct PushCounts {
    int sent = 0;
    int failed = 0;
    bool cut = false;
};

// The saved credential a silent re-login signs in with.
struct SavedLogin {
    QString slug;
    QString userName;
    QString password;
    QString secretKey;
};

class NUV_APP_EXPORT SyncService {
  public:
    using Outcome = std::pair<bool, QString>;
    using Limit = std::optional<std::chrono::milliseconds>;

    static constexpr std::chrono::seconds quietLimit{45};
    static constexpr std::chrono::seconds explicitWait{75};
    static constexpr std::chrono::seconds idleWait{15};
    static constexpr std::chrono::seconds quietPause{120};
    static constexpr std::chrono::seconds retryRejected{300};
    static constexpr int onlineOnlyAlertSeconds = 20;
    static constexpr int maxPages = 50;

    // ---- Start-up and notices (sync_service.cpp)

    // Installs the silent re-login as the HTTP client's re-login hook and, once per process, watches
    // the platform's connectivity.
    static QCoro::Task<> init();
    // Raised on every change screens show: cycle start and end, offline and online, pending count.
    static Notifier* changed();
    static long long changeCount();
    // One event after each successful quiet pull.
    static PulledFeed* pulled();
    static qint64 pendingCount();
    // An explicit cycle holds the gate past its start checks.
    static bool syncing();
    // Shows a warning; installed by start-up, called for a user who may work online only.
    static void setOnWarning(std::function<void(QString)> warn);
    // Reads the saved credential of the signed-in account; installed by the saved-credentials
    // store. Without one a silent re-login finds nothing to sign in with.
    static void setSavedLogin(std::function<QCoro::Task<std::optional<SavedLogin>>()> reader);
    // Checks a pending registration with the server and gives the text to tell the user (none when
    // another check is under way); installed by onboarding, which signs the account in once approved.
    static void setRegistrationCheck(std::function<QCoro::Task<std::optional<QString>>()> check);
    static void raiseChanged();
    // The outbox count of the current scope; a failure keeps the old count.
    static QCoro::Task<> refreshPending();
    // The reaction to a network failure: the online-only warning (at most every 20 s), else offline.
    static void wentOffline();
    // A session exists, none of pending registration, demo or background check, not stopped or paused.
    static bool quietAllowed();
    static bool sessionIs(const QString& scope);
    // Waits until no cycle runs, at most 15 seconds.
    static QCoro::Task<> waitIdle();
    static SyncGate& gate();

    // ---- Session (sync_session.cpp)

    // Liveness check of the server session, healing it by a silent re-login.
    static QCoro::Task<bool> ensureOnlineSession(Limit timeout = {}, const AsyncContext* context = nullptr);
    // Signs in again with the saved credential; true when the session is valid again.
    static QCoro::Task<bool> relogin(const AsyncContext* context = nullptr);
    // Follow-ups of a sign-in, started in the background.
    static void afterOnlineLogin();
    static void afterOfflineLogin();

    // ---- Push (sync_push.cpp)

    // Sends the entries of the scope (or `only`) one at a time, kind rank then id. A quiet push
    // throws network failures and a lost session on to its cycle.
    static QCoro::Task<PushCounts> push(QString scope, std::optional<QList<PendingOp>> only = {},
                                        bool quiet = false, const AsyncContext* context = nullptr);
    // The entries of a quiet push: rejected ones only once every 300 seconds.
    static QCoro::Task<QList<PendingOp>> dueOps(QString scope);
    static bool isRejected(const PendingOp& entry);
    static int kindRank(const QString& kind);

    // ---- Pull (sync_pull.cpp)

    // Pulls the change feed page by page; throws PullRefused and the client's errors.
    static QCoro::Task<PullCounts> pullCore(QString scope, Limit timeout = {},
                                            const AsyncContext* context = nullptr);
    // The explicit cycle's pull: the rows received and, when it failed, the reason to report (0
    // rows then). Never throws.
    static QCoro::Task<std::pair<long long, std::optional<QString>>> pull(QString scope);
    static QString cursorKey(const QString& tenant);
    static QString epochKey(const QString& tenant);
    static QDateTime lastPullUtc();

    // ---- Cycles (sync_cycles.cpp)

    static QCoro::Task<Outcome> trySync();
    static QCoro::Task<> quietCycle();
    // Writes a note of the quiet cycle, once until a successful quiet pull.
    static void quietNote(const QString& text);

    // ---- Read by the timer and by tests

    static int netFails();
    static bool quietStopped();
    static QDateTime quietPauseUntil();
    static bool inQuiet();
    // Forgets every in-memory state (tests).
    static void clearMemory();
};
