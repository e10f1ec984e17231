/*
 * Holds the sync state that pushes, pulls, cycles and screens share, and turns platform
 * connectivity events into an offline mark or a new cycle. init() installs the re-login hook and
 * connects the listeners; the three setter hooks are stored apart from the state and may be empty.
 * Changes shown on screens go through raiseChanged(), which counts and then notifies. The
 * predicates at the end decide whether a push may still act for its scope and whether a quiet
 * cycle may start.
 */
#include "sync/sync_service.h"

#include <QNetworkInformation>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "net/net_state.h"
#include "sync/sync_state.h"

namespace sync_state {

// Built on first use, then handed out by reference: a write through it is seen by every other
// caller.
State& state() {
    static State s;
    return s;
}
std::function<void(QString)>& warning() {
    static std::function<void(QString)> f;
    return f;
}
std::function<QCoro::Task<std::optional<SavedLogin>>()>& savedLogin() {
    static std::function<QCoro::Task<std::optional<SavedLogin>>()> f;
    return f;
}
std::function<QCoro::Task<std::optional<QString>>()>& registrationCheck() {
    static std::function<QCoro::Task<std::optional<QString>>()> f;
    return f;
}

}  // namespace sync_state

namespace {

// The flag is set before the backend loads, so a failed load is not tried again by a later call.
void watchConnectivity() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // Without a backend the platform counts as always reachable: nothing to watch.
    if (!QNetworkInformation::loadDefaultBackend()) return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return;
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                     [](QNetworkInformation::Reachability reach) {
                         using R = QNetworkInformation::Reachability;
                         // Unknown does nothing; any other state than Disconnected starts a cycle,
                         // if there is a session.
                         if (reach == R::Disconnected) {
                             NetState::set(false);
                             // Without a network the server is not silent: it is out of reach.
                             NetState::setSilent(false);
                             SyncService::wentOffline();
                         } else if (reach != R::Unknown && AppSession::hasSession()) {
                             Crash::run(
                                 []() -> QCoro::Task<> {
                                     QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
                                     co_await syncing;
                                 },
                                 QStringLiteral("SyncService.ConnectivityChanged"));
                         }
                     });
}

}  // namespace

QCoro::Task<> SyncService::init() {
    // The lambda supplies relogin's default context, which a bare function pointer would lose.
    ApiClient::setReloginHook([]() -> QCoro::Task<bool> { return relogin(); });
    watchConnectivity();
    // A server that stops or starts answering shows at once, also between cycles.
    static bool following = false;
    // Connecting a lambda twice makes two connections, so without the flag a second init() would
    // raise each change twice.
    if (!following) {
        following = true;
        QObject::connect(NetState::changed(), &Notifier::changed, NetState::changed(),
                         [] { raiseChanged(); });
    }
    co_return;
}

Notifier* SyncService::changed() {
    static Notifier n;
    return &n;
}
long long SyncService::changeCount() {
    return sync_state::state().changes;
}
PulledFeed* SyncService::pulled() {
    static PulledFeed feed;
    return &feed;
}
qint64 SyncService::pendingCount() {
    return sync_state::state().pendingCount;
}
bool SyncService::syncing() {
    return sync_state::state().syncing;
}
void SyncService::setOnWarning(std::function<void(QString)> warn) {
    sync_state::warning() = std::move(warn);
}
void SyncService::setSavedLogin(std::function<QCoro::Task<std::optional<SavedLogin>>()> reader) {
    sync_state::savedLogin() = std::move(reader);
}

void SyncService::setRegistrationCheck(std::function<QCoro::Task<std::optional<QString>>()> check) {
    sync_state::registrationCheck() = std::move(check);
}

void SyncService::raiseChanged() {
    // Counted before notifying, so a listener that reads changeCount() gets the new value.
    ++sync_state::state().changes;
    changed()->notify();
}

QCoro::Task<> SyncService::refreshPending() {
    // settle() turns an exception into a value, so the notice below goes out even when counting
    // failed.
    QCoro::Task<Settled<qint64>> counting = settle(LocalStore::pendingCount(AppSession::scope()));
    const Settled<qint64> counted = co_await counting;
    if (counted) sync_state::state().pendingCount = *counted.value;
    raiseChanged();
}

void SyncService::wentOffline() {
    if (AppSession::onlineOnly()) {
        const QDateTime now = Clock::now();
        // With the last alert at 12:00:00, a failure at 12:00:19 stays silent and one at 12:00:20
        // warns.
        if (sync_state::state().onlineOnlyAlertAt.secsTo(now) >= onlineOnlyAlertSeconds) {
            sync_state::state().onlineOnlyAlertAt = now;
            if (sync_state::warning()) sync_state::warning()(L::t(QStringLiteral("svc.onlineOnly")));
        }
        return;
    }
    // Only the switch to offline raises a change; repeated failures do not.
    if (!AppSession::offline()) {
        AppSession::setOffline(true);
        raiseChanged();
    }
}

// The session can change during any co_await, so push() asks again before each entry and before
// marking failures.
bool SyncService::sessionIs(const QString& scope) {
    return AppSession::scope() == scope && !AppSession::demo() && !AppSession::pendingReg() &&
           !LocalStore::demo();
}

bool SyncService::quietAllowed() {
    // The comparison is strict: at the exact end of the pause the answer is still no.
    return AppSession::hasSession() && !AppSession::pendingReg() && !AppSession::demo() &&
           !AppSession::verifying() && !LocalStore::demo() && !sync_state::state().quietStopped &&
           Clock::nowUtc() > sync_state::state().quietPauseUntil;
}

SyncGate& SyncService::gate() {
    static SyncGate g;
    return g;
}

QCoro::Task<> SyncService::waitIdle() {
    QCoro::Task<bool> entering = gate().enter(idleWait);
    // Getting in proves the gate was free, so it is released at once. After a timeout another
    // holder still owns it, and exit() must not be called.
    if (co_await entering) gate().exit();
}

int SyncService::netFails() {
    return sync_state::state().netFails;
}
bool SyncService::quietStopped() {
    return sync_state::state().quietStopped;
}
QDateTime SyncService::quietPauseUntil() {
    return sync_state::state().quietPauseUntil;
}
QDateTime SyncService::lastPullUtc() {
    return sync_state::state().lastPullUtc;
}
bool SyncService::inQuiet() {
    return sync_state::state().inQuiet != 0;
}

void SyncService::clearMemory() {
    // The gate, notifiers, installed hooks and init() flags are separate statics and survive this
    // reset.
    sync_state::state() = sync_state::State{};
}
