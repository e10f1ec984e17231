// The two cycles: the explicit one a screen, a sign-in or the network's return starts, which
// reports a summary, and the quiet one of the automatic timer, which reports only through notes
// and the "pulled" stream. Both hold the one gate for their whole run.
#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/net_log.h"
#include "data/local/app_session.h"
#include "net/server_message.h"
#include "sync/failure_kind.h"
#include "sync/pull_refused.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "sync/sync_trace.h"

namespace {

// The explicit cycle's work once it holds the gate and has announced itself.
QCoro::Task<SyncService::Outcome> explicitCycleBody() {
    // Nothing is pushed or pulled before a live session is secured; a false here marks the app
    // offline and ends the cycle with the unreachable text.
    QCoro::Task<bool> checking = SyncService::ensureOnlineSession();
    if (!co_await checking) {
        SyncTrace::line(QStringLiteral("فشل تأمين جلسة حيّة — المزامنة متوقفة"));
        SyncService::wentOffline();
        co_return SyncService::Outcome{false, L::t(QStringLiteral("svc.unreach"))};
    }
    AppSession::setOffline(false);
    // A live session lifts what failed quiet cycles left behind: the stop after a refused
    // re-login, the pause (a moment in 1970 is already past) and the count of network failures.
    sync_state::state().quietStopped = false;
    sync_state::state().quietPauseUntil = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    sync_state::state().netFails = 0;
    SyncService::raiseChanged();

    // Read once, so that push and pull work for the same session; pullCore compares it with the
    // current session before it writes a page and leaves off when they differ.
    const QString scope = AppSession::scope();
    QCoro::Task<PushCounts> pushing = SyncService::push(scope);
    const PushCounts pushed = co_await pushing;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;

    long long pulled = 0;
    std::optional<QString> pullFailure;
    // The pull only ever raises this flag, so it is lowered here; otherwise the text below would
    // repeat a finding of an earlier cycle.
    sync_state::state().serverBehind = false;
    // A push cut by the network has just shown the server is gone: the pull would only wait for
    // its own time-out.
    if (!pushed.cut && !AppSession::offline()) {
        QCoro::Task<std::pair<long long, std::optional<QString>>> pulling = SyncService::pull(scope);
        std::tie(pulled, pullFailure) = co_await pulling;
    }
    SyncTrace::line(QStringLiteral("نتيجة الدورة: رُفعت ") + QString::number(pushed.sent) +
                    QStringLiteral(" · فشلت ") + QString::number(pushed.failed) + QStringLiteral(" · نزلت ") +
                    QString::number(pulled) + QStringLiteral(" · بقي ") +
                    QString::number(SyncService::pendingCount()));

    // A cut push or a failed pull is not "nothing pending": the user is told why.
    if (pushed.cut) co_return SyncService::Outcome{false, L::t(QStringLiteral("svc.unreach"))};
    if (pullFailure) co_return SyncService::Outcome{false, *pullFailure};
    // Nothing sent and nothing failed gives svc.syncOk, 3 sent and 0 failed gives svc.syncSent
    // with 3, and 0 sent with 2 failed gives svc.syncPartial with both numbers.
    QString text;
    if (pushed.sent == 0 && pushed.failed == 0)
        text = L::t(QStringLiteral("svc.syncOk"));
    else if (pushed.failed == 0)
        text = L::n(QStringLiteral("svc.syncSent"), pushed.sent);
    else
        text = L::nf(QStringLiteral("svc.syncPartial"), pushed.failed, {pushed.sent, pushed.failed});
    if (sync_state::state().serverBehind)
        text += QStringLiteral("\n\n") + L::t(QStringLiteral("svc.serverBehind"));
    // One failed operation is enough to make the outcome false, even when others were sent and the
    // pull succeeded.
    co_return SyncService::Outcome{pushed.failed == 0 && !AppSession::offline(), text};
}

// addSecs takes seconds while count() gives the bare number, so quietPause has to stay a duration
// in seconds.
QDateTime quietPauseEnd() {
    return Clock::nowUtc().addSecs(SyncService::quietPause.count());
}

}  // namespace

// Refusals before the gate return at once and leave the state alone. Past it, a failure of the
// cycle's body comes back as an Outcome with its description instead of being thrown to the
// caller.
QCoro::Task<SyncService::Outcome> SyncService::trySync() {
    if (!AppSession::hasSession()) co_return Outcome{false, L::t(QStringLiteral("svc.noSession"))};
    if (AppSession::demo()) co_return Outcome{false, L::t(QStringLiteral("demo.noServer"))};
    // A pending registration is checked first: onboarding signs the account in once it is approved
    // and the cycle goes on; until then there is no server session to sync with.
    if (AppSession::pendingReg()) {
        std::optional<QString> checked;
        if (const auto& check = sync_state::registrationCheck()) {
            QCoro::Task<std::optional<QString>> checking = check();
            checked = co_await checking;
        }
        // Both flags are read again because the check awaited above may have changed them. The
        // check's own text is preferred; without one, or with an empty one, the user reads
        // reg.stillPending.
        if (AppSession::pendingReg() || AppSession::demo())
            co_return Outcome{
                false, checked && !checked->isEmpty() ? *checked : L::t(QStringLiteral("reg.stillPending"))};
    }
    if (!gate().tryEnter()) {
        // With inQuiet at 0 the holder is no quiet cycle, so the caller is told "busy" at once. A
        // quiet cycle is waited for instead, up to explicitWait, since the user asked for this
        // one.
        if (sync_state::state().inQuiet == 0) co_return Outcome{false, L::t(QStringLiteral("svc.syncBusy"))};
        QCoro::Task<bool> entering = gate().enter(explicitWait);
        if (!co_await entering) co_return Outcome{false, L::t(QStringLiteral("svc.syncBusy"))};
        if (!AppSession::hasSession()) {
            // The session may have ended during the wait, but the gate is already ours: returning
            // without exit would keep every later cycle out.
            gate().exit();
            co_return Outcome{false, L::t(QStringLiteral("svc.noSession"))};
        }
    }
    sync_state::state().syncing = true;
    raiseChanged();
    SyncTrace::begin(QStringLiteral("دورة مزامنة"));
    // settle turns an exception into a value, so the flag and the gate below are released however
    // the body ends.
    QCoro::Task<Settled<Outcome>> running = settle(explicitCycleBody());
    Settled<Outcome> ran = co_await running;
    Outcome outcome;
    if (ran) {
        outcome = *ran.value;
    } else {
        Crash::log(ran.failure, QStringLiteral("TrySync"));
        outcome = Outcome{false, Crash::describe(ran.failure)};
    }
    // Lowered before exit, which may hand the gate to another waiting cycle; done afterwards, it
    // could wipe the flag that cycle has just raised.
    sync_state::state().syncing = false;
    gate().exit();
    raiseChanged();
    co_return outcome;
}

// A text equal to the last one is dropped, so a failure that repeats at each tick of the timer is
// traced once. A successful pull clears the memory, and the same failure is then written again.
void SyncService::quietNote(const QString& text) {
    if (text == sync_state::state().lastQuietNote) return;
    sync_state::state().lastQuietNote = text;
    SyncTrace::line(text);
}

QCoro::Task<> SyncService::quietCycle() {
    if (!quietAllowed()) co_return;
    sync_state::state().inQuiet = 1;
    if (!gate().tryEnter()) {
        sync_state::state().inQuiet = 0;
        co_return;
    }
    PullCounts counts;
    bool pushedAny = false;
    bool pulledOk = false;
    // Only a refusal met during this cycle may stop the timer further down.
    sync_state::state().reloginRefused = false;
    const AsyncContext quiet{.netQuiet = true, .traceQuiet = true};
    std::exception_ptr failure;
    try {
        if (quietAllowed()) {
            const QString scope = AppSession::scope();
            bool go = true;
            if (AppSession::offline()) {
                QCoro::Task<bool> checking = ensureOnlineSession(quietLimit, &quiet);
                if (!co_await checking) {
                    // Both throws feed the sorting below: a refused re-login stops the quiet
                    // cycles, any other miss counts as a network failure.
                    if (sync_state::state().reloginRefused) throw SessionLostException();
                    throw NetFault(QStringLiteral("unreachable"));
                }
                // The session may have changed during the await; then the cycle ends without push,
                // pull or failure.
                go = sessionIs(scope);
                if (go) {
                    AppSession::setOffline(false);
                    quietNote(QStringLiteral("عاد الاتصال بالخادم — الجلسة أونلاين"));
                    raiseChanged();
                }
            }
            if (go) {
                QCoro::Task<QList<PendingOp>> choosing = dueOps(scope);
                const QList<PendingOp> due = co_await choosing;
                if (!due.isEmpty()) {
                    // Set before the push, so the pending count is refreshed even when the push
                    // throws.
                    pushedAny = true;
                    // The push itself is traced even in a quiet cycle: it is what support reads.
                    const AsyncContext traced{.netQuiet = true, .traceQuiet = false};
                    SyncTrace::begin(QStringLiteral("تحديث تلقائي — رفع الصندوق"), &traced);
                    QCoro::Task<PushCounts> pushing = push(scope, due, true, &traced);
                    co_await pushing;
                }
                // pullCore rather than pull: it throws, which lets the code below tell failures
                // apart, whereas pull would turn them into text and go offline at the first
                // network failure.
                QCoro::Task<PullCounts> pulling = pullCore(scope, quietLimit, &quiet);
                counts = co_await pulling;
                sync_state::state().netFails = 0;
                NetLog::clearQuietFail();
                // Cleared before the note below, so two pulls in a row with equal numbers are both
                // traced.
                sync_state::state().lastQuietNote.clear();
                pulledOk = true;
                if (counts.total() > 0) {
                    quietNote(QStringLiteral("تحديث تلقائي: نزل ") + QString::number(counts.patients) +
                              QStringLiteral(" مريض · ") + QString::number(counts.visits) +
                              QStringLiteral(" زيارة · ") + QString::number(counts.attachments) +
                              QStringLiteral(" مرفق · ") + QString::number(counts.appointments) +
                              QStringLiteral(" موعد · ") + QString::number(counts.results) +
                              QStringLiteral(" نتيجة"));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const FailureKind kind = failureKindOf(failure);
        std::optional<QString> refusal;
        // failureKindOf sees a refused pull as Other, so the server's message has to be fetched by
        // type here.
        try {
            std::rethrow_exception(failure);
        } catch (const PullRefused& refused) {
            refusal = refused.message;
        } catch (...) {
        }
        if (refusal && !sync_state::state().reloginRefused) {
            sync_state::state().quietPauseUntil = quietPauseEnd();
            quietNote(QStringLiteral("تحديث تلقائي: رفض الخادم السحب: ") + *refusal);
        } else if (sync_state::state().reloginRefused || kind == FailureKind::SessionLost) {
            if (sync_state::state().reloginRefused) {
                // Lasts until an explicit cycle secures a live session, whereas the other branch
                // only pauses for quietPause.
                sync_state::state().quietStopped = true;
                quietNote(
                    QStringLiteral("تحديث تلقائي: توقف — رفض الخادم الدخول بالبيانات المحفوظة (يعود بعد "
                                   "مزامنة صريحة ناجحة)"));
            } else {
                sync_state::state().quietPauseUntil = quietPauseEnd();
                quietNote(QStringLiteral("تحديث تلقائي: سقطت الجلسة ولم تُستعد — محاولة لاحقة"));
            }
        } else if (kind == FailureKind::Network) {
            // The first failure passes unremarked, the second writes the note and goes offline,
            // and a third does nothing more because the test is for exactly 2. No pause is set.
            if (++sync_state::state().netFails == 2) {
                quietNote(QStringLiteral("تحديث تلقائي: لا وصول للخادم"));
                wentOffline();
            }
        } else {
            sync_state::state().quietPauseUntil = quietPauseEnd();
            quietNote(QStringLiteral("تحديث تلقائي فشل: ") + Crash::describe(failure));
        }
    }
    // Lowered before the gate is handed on: the next holder may be an explicit cycle, and a
    // further trySync must then hear "busy" instead of waiting.
    sync_state::state().inQuiet = 0;
    gate().exit();
    if (pushedAny) {
        QCoro::Task<> counting = refreshPending();
        co_await counting;
    }
    // Sent last, with the gate already given up, so a listener that starts a sync does not run
    // into this cycle.
    if (pulledOk) pulled()->send(counts);
}
