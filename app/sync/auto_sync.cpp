/*
 * Decides on each timer tick whether a quiet sync cycle is due. One process-wide state is shared
 * by the timer, the return to view and the remembered intervals; it begins disabled, so start(),
 * returned() or setEnabled() must switch it on before a tick does anything. remember() feeds the
 * interval that tick() reads through secondsFor().
 */
#include "sync/auto_sync.h"

#include <QHash>
#include <QTimer>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/env/prefs.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "sync/sync_service.h"

namespace {

struct AutoTicking {
    bool enabled = false;
    bool force = false;
    bool running = false;
    QDateTime lastRunUtc = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QHash<QString, int> seconds;
};

AutoTicking& autoTicking() {
    static AutoTicking t;
    return t;
}

// The arguments are taken by value because the write goes on after remember() has returned. With
// no opened store the interval lives in memory only.
QCoro::Task<> storeSeconds(QString tenant, int value) {
    Prefs* store = Prefs::opened();
    if (!store) co_return;
    QCoro::Task<> saving = store->setString(AutoSync::key(tenant), QString::number(value));
    co_await saving;
}

void startTick() {
    Crash::run([]() -> QCoro::Task<> { return AutoSync::tick(); }, QStringLiteral("AutoSync.Loop"));
}

}  // namespace

QString AutoSync::key(const QString& tenant) {
    return QStringLiteral("med.autoSync.") + tenant;
}

QCoro::Task<> AutoSync::start() {
    QCoro::Task<Prefs*> opening = Prefs::instance();
    co_await opening;
    autoTicking().enabled = true;
    static QTimer* timer = nullptr;
    if (!timer) {
        timer = new QTimer();
        timer->setInterval(period);
        QObject::connect(timer, &QTimer::timeout, timer, startTick);
        timer->start();
    }
}

void AutoSync::returned() {
    autoTicking().enabled = true;
    autoTicking().force = true;
    startTick();
}

bool AutoSync::enabled() {
    return autoTicking().enabled;
}
void AutoSync::setEnabled(bool on) {
    autoTicking().enabled = on;
}

int AutoSync::secondsFor(const QString& tenant) {
    const auto it = autoTicking().seconds.constFind(tenant);
    if (it != autoTicking().seconds.constEnd()) return *it;
    int value = defaultSeconds;
    if (const Prefs* store = Prefs::opened()) {
        bool ok = false;
        const int stored = store->getString(key(tenant)).value_or(QString()).toInt(&ok);
        if (ok) value = stored;
    }
    // The default is cached as well, so the store is asked once per clinic until remember() or
    // clearMemory() changes the entry.
    autoTicking().seconds.insert(tenant, value);
    return value;
}

void AutoSync::remember(const QString& tenant, std::optional<long long> seconds) {
    if (!seconds || *seconds < 0) return;
    // Clamped before the cast: 3000000000 becomes 2147483647.
    const int value = static_cast<int>(std::min<long long>(*seconds, std::numeric_limits<int>::max()));
    const auto it = autoTicking().seconds.constFind(tenant);
    if (it != autoTicking().seconds.constEnd() && *it == value) return;
    autoTicking().seconds.insert(tenant, value);
    if (Prefs::opened())
        Crash::run([tenant, value]() -> QCoro::Task<> { return storeSeconds(tenant, value); },
                   QStringLiteral("AutoSync.Remember"));
}

QCoro::Task<> AutoSync::tick() {
    AutoTicking& t = autoTicking();
    if (t.running) co_return;
    t.running = true;
    std::exception_ptr failure;
    try {
        if (t.enabled && SyncService::quietAllowed()) {
            int interval = secondsFor(AppSession::clinicScope());
            const bool forced = t.force;
            // Cleared only once a cycle is permitted, so a forced run asked for earlier waits for
            // the first permitted tick.
            t.force = false;
            if (interval >= 1) {
                // With one network failure an interval of 30 becomes 60, while 300 stays 300.
                if ((AppSession::offline() || SyncService::netFails() > 0) && interval <= offlineSeconds)
                    interval = offlineSeconds;
                const QDateTime now = Clock::nowUtc();
                const QDateTime since = std::max(t.lastRunUtc, SyncService::lastPullUtc());
                if (forced || since.secsTo(now) >= interval) {
                    // Set before the wait, so a cycle that fails also waits out the interval.
                    t.lastRunUtc = now;
                    QCoro::Task<> cycling = SyncService::quietCycle();
                    co_await cycling;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after a failure too, because the catch only keeps the exception; a flag left true
    // would stop every later tick.
    t.running = false;
    if (failure) Crash::log(failure, QStringLiteral("AutoSync.Loop"));
}

void AutoSync::clearMemory() {
    autoTicking() = AutoTicking{};
}
