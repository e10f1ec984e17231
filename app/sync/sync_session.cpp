// The session side of the sync service: the liveness check before a cycle, the silent re-login
// with the saved credential, and the follow-ups of a sign-in.
#include "core/async/settled.h"
#include "core/log/crash.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "net/server_message.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "sync/sync_trace.h"

namespace {

// A missing message and an empty one both give the fallback, so a refused login is logged with
// some text after its colon instead of nothing.
QString replyMessageOr(const Js& reply, const QString& fallback) {
    const std::optional<QString> message = reply.message();
    return message && !message->isEmpty() ? *message : fallback;
}

}  // namespace

// Answers true in two cases: the ping came back ok without an eviction, or `relogin` renewed the
// session. A session found lost, whether by the reply's flags or by a failure of kind SessionLost,
// leads to the silent login. A failure of another kind ends in false.
QCoro::Task<bool> SyncService::ensureOnlineSession(Limit timeout, const AsyncContext* context) {
    // `settle` hands a failed ping back as a value, so the code below can choose a branch by the
    // kind of failure instead of unwinding. A null context is replaced by a default one for the
    // ping alone; the trace calls still receive the null.
    QCoro::Task<Settled<Js>> pinging = settle(ApiClient::ping(timeout, context ? *context : AsyncContext{}));
    Settled<Js> pinged = co_await pinging;
    if (pinged) {
        const Js& reply = *pinged.value;
        const bool evicted = reply.b(QStringLiteral("evicted"));
        // Eviction outweighs ok: a reply with both flags true still goes on to the re-login.
        if (reply.b(QStringLiteral("ok")) && !evicted) co_return true;
        SyncTrace::line(evicted ? QStringLiteral("النبضة: الجلسة مطرودة")
                                : QStringLiteral("النبضة: الجلسة سقطت على الخادم — إعادة دخول صامتة"),
                        context);
    } else if (failureKindOf(pinged.failure) == FailureKind::SessionLost) {
        SyncTrace::line(QStringLiteral("النبضة: الجلسة سقطت — إعادة دخول صامتة"), context);
    } else {
        // This failure does not show that the session is gone, so no login is attempted and
        // `reloginRefused` keeps its value.
        SyncTrace::failure(QStringLiteral("النبضة فشلت: "), pinged.failure, context);
        co_return false;
    }
    QCoro::Task<bool> relogging = relogin(context);
    co_return co_await relogging;
}

// Signs in again with the saved credential, but only for the account that is already open.
// Exceptions thrown inside the try are caught and logged, and the caller gets false for them as
// for the other early exits.
QCoro::Task<bool> SyncService::relogin(const AsyncContext* context) {
    if (!AppSession::hasSession() || AppSession::pendingReg() || AppSession::demo()) co_return false;
    // Taken before the first co_await, because the user may switch accounts while this coroutine
    // is suspended. The later checks and the storage key all rely on this copy.
    const QString scope = AppSession::scope();
    std::exception_ptr failure;
    try {
        std::optional<SavedLogin> saved;
        // The reader is a std::function that may be unset, and calling an empty one throws.
        // Without it `saved` stays empty and the next check ends the attempt.
        if (sync_state::savedLogin()) {
            QCoro::Task<std::optional<SavedLogin>> reading = sync_state::savedLogin()();
            saved = co_await reading;
        }
        if (!saved) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: لا بيانات دخول محفوظة"), context);
            co_return false;
        }
        // Both sides are lowered, so a difference in letter case alone does not count as another
        // account. Without this check, the open session could receive the snapshot of a different
        // user.
        if (UserNames::scope(saved->slug, saved->userName).toLower() != scope.toLower()) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: البيانات المحفوظة لحساب آخر"), context);
            co_return false;
        }
        QCoro::Task<Js> signingIn =
            ApiClient::login(saved->slug, saved->userName, saved->password, saved->secretKey);
        const Js reply = co_await signingIn;
        if (!reply.b(QStringLiteral("ok"))) {
            // Set only when the server answered and the answer was not ok. A login that throws
            // goes to the catch and leaves the flag alone.
            sync_state::state().reloginRefused = true;
            SyncTrace::line(
                QStringLiteral("إعادة الدخول رُفضت: ") + replyMessageOr(reply, QStringLiteral("ردّ فارغ")),
                context);
            co_return false;
        }
        // The session is checked again because it may have changed during the awaits above.
        // Applying the reply then would put the old account's snapshot on the new session.
        if (AppSession::scope() != scope || AppSession::pendingReg() || AppSession::demo()) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: تبدّلت الجلسة في الأثناء"), context);
            co_return false;
        }
        AppSession::setSnapshot(reply);
        // The key uses the scope captured at the start, so the reply is filed under the account
        // that signed in even if the session changes during the write.
        QCoro::Task<> storing = LocalStore::setJson(scope + QStringLiteral(":login-snapshot"), reply.raw());
        co_await storing;
        SyncTrace::line(QStringLiteral("إعادة الدخول: تمّت"), context);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    SyncTrace::failure(QStringLiteral("إعادة الدخول فشلت: "), failure, context);
    co_return false;
}

// Refreshes the pending count and reports entries queued under other accounts before it syncs, so
// the trace shows what this sign-in will leave behind.
void SyncService::afterOnlineLogin() {
    Crash::run(
        []() -> QCoro::Task<> {
            SyncTrace::begin(QStringLiteral("دخول أونلاين — دفع الصندوق وسحب التغييرات"));
            const QString scope = AppSession::scope();
            SyncTrace::line(QStringLiteral("النطاق: ") + scope);
            QCoro::Task<> counting = refreshPending();
            co_await counting;
            // Settled because the listing serves only the trace: if it fails, the error is logged
            // and the sync below still runs.
            QCoro::Task<Settled<QList<std::pair<QString, qint64>>>> listing =
                settle(LocalStore::pendingScopes());
            const Settled<QList<std::pair<QString, qint64>>> scopes = co_await listing;
            if (!scopes) {
                SyncTrace::line(QStringLiteral("تعذّر مسح نطاقات الصندوق: ") +
                                Crash::describe(scopes.failure));
            } else {
                for (const auto& [other, count] : *scopes.value) {
                    // Scopes are matched without regard to case, so the current account's own
                    // entries are not reported as foreign.
                    if (other.compare(scope, Qt::CaseInsensitive) == 0) continue;
                    SyncTrace::line(QStringLiteral("⚠ ") + QString::number(count) +
                                    QStringLiteral(" حركة تحت نطاق آخر «") + other +
                                    QStringLiteral("» لن تُرحّل بهذا الدخول"));
                }
            }
            // A cycle still running (the account left a moment ago, or a save's background sync)
            // would turn this one away as busy, and the new session's first pull would wait for the
            // next timer: it waits its turn instead.
            QCoro::Task<> idling = waitIdle();
            co_await idling;
            QCoro::Task<Outcome> syncing = trySync();
            co_await syncing;
        },
        QStringLiteral("AfterOnlineLogin"));
}

// Goes from the banner straight to `trySync`, without the pending count, the scope listing or the
// idle wait of the online sign-in.
void SyncService::afterOfflineLogin() {
    Crash::run(
        []() -> QCoro::Task<> {
            SyncTrace::begin(QStringLiteral("دخول دون اتصال — فحص فوري للخادم وصندوق الصادر"));
            QCoro::Task<Outcome> syncing = trySync();
            co_await syncing;
        },
        QStringLiteral("AfterOfflineLogin"));
}
