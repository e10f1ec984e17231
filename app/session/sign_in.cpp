/*
 * Moves the application between signed-out, online and offline sessions. An accepted server reply
 * becomes the session's snapshot and is also stored under the account's scope, and an offline
 * sign-in later rebuilds the session from that copy. The silent path tries the server first and
 * turns to the copy only on a network failure. AppSession holds the shared state: its scope must
 * be set before the essentials are loaded or the account is remembered, since both read it. The
 * background check and the essentials load suspend on a request, so they compare the session again
 * before they write to it.
 */
#include "session/sign_in.h"

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "session/bounded_wait.h"
#include "session/creds.h"
#include "session/pin_lock.h"
#include "sync/catalogues/lab_store.h"
#include "sync/catalogues/pic_store.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "sync/sync_trace.h"

namespace {

// Outlives any single session. `essentialsAt` stays empty until a server reply has been parsed
// into essentials; loading the saved copy does not set it.
struct SignInMemory {
    SignIn::SessionEnded onSessionEnded;
    std::optional<QDateTime> essentialsAt;
};

SignInMemory& signInMemory() {
    static SignInMemory m;
    return m;
}

// Written after an online sign-in and read by the offline one, so both must build the same key:
// scope "a" gives "a:login-snapshot".
QString signInSnapshotKey(const QString& scope) {
    return scope + QStringLiteral(":login-snapshot");
}
QString signInEssentialsKey(const QString& scope) {
    return scope + QStringLiteral(":med-essentials");
}

// What every accepted online sign-in keeps: the server's snapshot for offline use, the essentials it
// loads, and the account's place in the remembered list.
QCoro::Task<> keepOnlineSession(QString scope, Js reply) {
    QCoro::Task<> storing = LocalStore::setJson(signInSnapshotKey(scope), reply.raw());
    co_await storing;
    QCoro::Task<> loading = SignIn::loadEssentials();
    co_await loading;
    // Comes after the essentials because the remembered name may be the doctor's full name, which
    // they bring.
    QCoro::Task<> noting = SignIn::remember();
    co_await noting;
}

// The server's own message wins; a missing or empty one gives way to the general failure text, so
// the user is not shown a blank refusal.
QString signInRefusal(const Js& reply) {
    const std::optional<QString> message = reply.message();
    return message && !message->isEmpty() ? *message : L::t(QStringLiteral("login.fail"));
}

SignInResult signInServerChanged() {
    return {SignInOutcome::refused, L::t(QStringLiteral("svc.sessionLost"))};
}

}  // namespace

void SignIn::setOnSessionEnded(SessionEnded hook) {
    signInMemory().onSessionEnded = std::move(hook);
}

void SignIn::clearMemory() {
    signInMemory().essentialsAt.reset();
}

std::optional<QDateTime> SignIn::essentialsAt() {
    return signInMemory().essentialsAt;
}

// With no load yet the answer is false. The limit itself is already stale: for 60000 ms, a load
// 59999 ms old is fresh and one 60000 ms old is not.
bool SignIn::essentialsFresh(std::chrono::milliseconds maxAge) {
    const std::optional<QDateTime>& at = signInMemory().essentialsAt;
    return at && at->msecsTo(Clock::nowUtc()) < maxAge.count();
}

// The timeout covers the login request alone, not the storing and loading that follow an accepted
// reply.
QCoro::Task<SignInResult> SignIn::online(SavedCred credential,
                                         std::optional<std::chrono::milliseconds> timeout) {
    if (credential.boundElsewhere()) co_return signInServerChanged();
    QCoro::Task<Settled<Js>> asking = settle(ApiClient::login(
        credential.slug, credential.userName, credential.password, credential.secretKey, timeout));
    Settled<Js> answered = co_await asking;
    if (!answered) {
        // The distinction steers `silent`: `network` lets it open the saved session, while
        // `rejected` ends the attempt there.
        const SignInOutcome outcome = failureKindOf(answered.failure) == FailureKind::Network
                                          ? SignInOutcome::network
                                          : SignInOutcome::rejected;
        co_return SignInResult{outcome, Crash::describe(answered.failure)};
    }
    const Js reply = *answered.value;
    if (!reply.b(QStringLiteral("ok"))) co_return SignInResult{SignInOutcome::rejected, signInRefusal(reply)};

    const QString scope = credential.scope();
    // The session is replaced only from here on, after the server's "ok"; a failed or refused
    // attempt leaves the current one as it was.
    AppSession::clear();
    AppSession::setSnapshot(reply);
    AppSession::setScope(scope);
    // The account's own store must be selected before `keepOnlineSession` writes the snapshot and
    // essentials into it.
    QCoro::Task<> selecting = LocalStore::useOwner(scope);
    co_await selecting;
    // The address that has just accepted the password is saved with it, so a later sign-in can
    // tell whether the server has changed since.
    credential.baseUrl = ApiClient::baseUrl();
    QCoro::Task<> saving = Creds::save(credential);
    co_await saving;
    QCoro::Task<> keeping = keepOnlineSession(scope, reply);
    co_await keeping;
    QCoro::Task<> proving = PinLock::passwordProven(credential);
    co_await proving;
    // Left to the end, when the snapshot, essentials and credential are already in place for the
    // sync.
    SyncService::afterOnlineLogin();
    co_return SignInResult{};
}

// Needs a snapshot kept by an earlier online sign-in. Both refusals come before
// `AppSession::clear`, so they leave the session in memory alone.
QCoro::Task<SignInResult> SignIn::offline(SavedCred credential, bool startSync) {
    const QString scope = credential.scope();
    QCoro::Task<> selecting = LocalStore::useOwner(scope);
    co_await selecting;
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(signInSnapshotKey(scope));
    const std::optional<OJson> stored = co_await reading;
    // Only a JSON object counts as a snapshot; a missing or differently shaped value is replaced
    // by an empty document before "ok" is read.
    const Js snapshot(stored && stored->is_object() ? *stored : OJson());
    if (!snapshot.b(QStringLiteral("ok")))
        co_return SignInResult{SignInOutcome::network, L::t(QStringLiteral("login.noSavedData"))};
    // Work mode 1 bars offline work even when a usable snapshot exists.
    if (UserInfo(snapshot.o(QStringLiteral("user"))).workMode() == 1)
        co_return SignInResult{SignInOutcome::refused, L::t(QStringLiteral("login.onlineOnly"))};

    AppSession::clear();
    AppSession::setSnapshot(snapshot);
    AppSession::setScope(scope);
    AppSession::setOffline(true);
    // Reads the copy in the store rather than asking the server, and needs the scope set just
    // above to find it.
    QCoro::Task<> loading = loadSavedEssentials();
    co_await loading;
    QCoro::Task<> noting = remember();
    co_await noting;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    // The session on screen is an open lock: leaving it for a minute asks the PIN again.
    PinLock::setUnlocked(true);
    if (startSync) SyncService::afterOfflineLogin();
    co_return SignInResult{};
}

// Falls back offline only when the server could not be reached. A server that answers "no" is
// final, so a changed password does not open the saved session.
QCoro::Task<SignInResult> SignIn::silent(SavedCred credential) {
    if (!credential.boundHere()) co_return signInServerChanged();
    QCoro::Task<SignInResult> trying = online(credential, std::chrono::milliseconds(silentLimit));
    const SignInResult onlineResult = co_await trying;
    if (onlineResult.outcome != SignInOutcome::network) co_return onlineResult;
    QCoro::Task<SignInResult> falling = offline(credential, true);
    const SignInResult offlineResult = co_await falling;
    if (offlineResult.outcome == SignInOutcome::ok) co_return offlineResult;
    // Any offline failure is reported as `network`, whatever its own outcome. An account with work
    // mode 1 thus returns `network` with the "login.onlineOnly" text; the online message is used
    // only when the offline one is absent.
    co_return SignInResult{SignInOutcome::network,
                           offlineResult.message ? offlineResult.message : onlineResult.message};
}

// Returns without waiting for the server; the flag raised here tells the screens that a check is
// under way.
void SignIn::verifyInBackground(SavedCred credential) {
    AppSession::setVerifying(true);
    SyncService::raiseChanged();
    Crash::run(
        [credential]() -> QCoro::Task<> {
            // The failure is held back so that the verifying flag is lowered on every ending;
            // `rethrow` then hands it on to `Crash::run`.
            QCoro::Task<Settled<>> checking = settle(_verifyCore(credential));
            const Settled<> checked = co_await checking;
            AppSession::setVerifying(false);
            SyncService::raiseChanged();
            checked.rethrow();
        },
        QStringLiteral("SignIn.VerifyInBackground"));
}

QCoro::Task<> SignIn::_verifyCore(SavedCred credential) {
    // Remembers whose session is being checked, because the user may leave or switch accounts
    // while the request is out.
    const QString scope = AppSession::scope();
    SyncTrace::begin(QStringLiteral("فُتح التطبيق من الجهاز — الدخول أونلاين بالخلفية"));
    if (!credential.boundHere()) {
        // The address changed since the password was saved: a fresh sign-in is asked for.
        QCoro::Task<> ending = _endSession(L::t(QStringLiteral("svc.sessionLost")));
        co_await ending;
        co_return;
    }
    QCoro::Task<Settled<Js>> asking = settle(
        ApiClient::login(credential.slug, credential.userName, credential.password, credential.secretKey));
    Settled<Js> answered = co_await asking;
    // No answer is not a refusal: whatever the kind of failure, the offline session goes on and
    // only the trace wording differs.
    if (!answered) {
        const QString why = failureKindOf(answered.failure) == FailureKind::Network
                                ? QStringLiteral("لا وصول للخادم")
                                : QStringLiteral("عطل عابر في الدخول");
        SyncTrace::failure(why + QStringLiteral(" — العمل يستمر دون اتصال: "), answered.failure);
        co_return;
    }
    // The reply is dropped if another account, no session, a pending registration or the demo is
    // now open; otherwise it would overwrite or end a session it does not belong to.
    if (AppSession::scope() != scope || !AppSession::hasSession() || AppSession::pendingReg() ||
        AppSession::demo())
        co_return;
    const Js reply = *answered.value;
    if (!reply.b(QStringLiteral("ok"))) {
        QCoro::Task<> ending = _endSession(signInRefusal(reply));
        co_await ending;
        co_return;
    }
    // There is no `clear` here, unlike in `online`: the user is already working in this session,
    // so its snapshot is replaced in place.
    AppSession::setSnapshot(reply);
    QCoro::Task<> keeping = keepOnlineSession(scope, reply);
    co_await keeping;
    SyncTrace::line(QStringLiteral("الدخول بالخلفية تمّ — الجلسة أونلاين"));
    // The session counts as offline until the reply and essentials are kept, and goes online just
    // before the sync is started.
    AppSession::setOffline(false);
    SyncService::afterOnlineLogin();
}

QCoro::Task<> SignIn::_endSession(QString message) {
    // The server's words stay off the file.
    SyncTrace::line(QStringLiteral("رُفض الدخول بالخلفية: ") + message, QStringLiteral("رُفض الدخول بالخلفية"));
    // A running sync still relies on the session, so it must finish before the session is cleared;
    // the hook then shows its page with no session left.
    QCoro::Task<> idling = SyncService::waitIdle();
    co_await idling;
    AppSession::clear();
    if (signInMemory().onSessionEnded) {
        QCoro::Task<> showing = signInMemory().onSessionEnded(message);
        co_await showing;
    }
}

// Takes the essentials from the server, or from the saved copy when the request fails, the reply
// lacks "ok" or it cannot be parsed. Both ways end in the repricing check.
QCoro::Task<> SignIn::loadEssentials() {
    const QString scope = AppSession::scope();
    // The scope alone would not notice the same account signing out and in again; the session
    // number does.
    const quint64 session = AppSession::sessionNo();
    QCoro::Task<Settled<Js>> asking = settle(ApiClient::essentials());
    Settled<Js> answered = co_await asking;
    // A reply for a session that ended meanwhile (signed out, signed in again, another user) is not
    // the next session's: neither it nor the stored copy a failure would fall back to.
    if (AppSession::sessionNo() != session || AppSession::scope() != scope) co_return;
    bool fresh = false;
    if (!answered) {
        SyncTrace::failure(QStringLiteral("إعدادات العيادة لم تُحدَّث: "), answered.failure);
    } else if (answered.value->b(QStringLiteral("ok"))) {
        try {
            // Parsing comes first because it may throw: the load time and the session's essentials
            // then keep their earlier values and `fresh` stays false.
            MedEssentials med = MedEssentials::fromJs(*answered.value);
            signInMemory().essentialsAt = Clock::nowUtc();
            AppSession::setMed(std::move(med));
            fresh = true;
        } catch (const std::exception& e) {
            SyncTrace::line(QStringLiteral("إعدادات العيادة لم تُحدَّث: ") + Crash::describe(e));
        }
    }
    if (fresh) {
        // Only a reply that parsed is stored, so a malformed one does not replace the last good
        // copy.
        QCoro::Task<> storing = LocalStore::setJson(signInEssentialsKey(scope), answered.value->raw());
        co_await storing;
        PicStore::fromSettings();
        LabStore::fromSettings();
    } else {
        QCoro::Task<> loading = loadSavedEssentials();
        co_await loading;
    }
    QCoro::Task<> repricing = MedStore::repriceIfSettingsChanged();
    co_await repricing;
}

QCoro::Task<> SignIn::loadSavedEssentials() {
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(signInEssentialsKey(AppSession::scope()));
    const std::optional<OJson> saved = co_await reading;
    if (!saved || !saved->is_object()) co_return;
    try {
        AppSession::setMed(MedEssentials::fromJs(Js(*saved)));
    } catch (const std::exception&) {
        // A damaged copy leaves the essentials as they are.
    }
}

QCoro::Task<> SignIn::remember() {
    const MedEssentials& med = AppSession::med();
    // A doctor with a full name is listed under it; anyone else, or a doctor whose name is empty,
    // under the session's display name.
    const QString name = med.doctor.isDoctor && !med.doctor.fullName.isEmpty() ? med.doctor.fullName
                                                                               : AppSession::userDisplay();
    // A failure to note the account is dropped, so it does not fail a sign-in that has otherwise
    // succeeded.
    QCoro::Task<Settled<>> noting = settle(Accounts::note(AppSession::scope(), name));
    co_await noting;
}

// Closes the session but keeps the credential and the account's place in the list, unlike
// `signOut`. Sessions without an account on the server, such as the demo, are simply cleared.
QCoro::Task<> SignIn::leave() {
    if (AppSession::hasSession() && !AppSession::pendingReg() && !AppSession::demo()) {
        const QString scope = AppSession::scope();
        QCoro::Task<Settled<>> counting = settle(SyncService::refreshPending());
        co_await counting;
        if (!AppSession::offline() && SyncService::pendingCount() > 0) {
            // Gives waiting changes a chance to be sent, for 45 seconds at most, so a slow server
            // does not hold the user here.
            QCoro::Task<bool> syncing = boundedWait(
                []() -> QCoro::Task<> {
                    QCoro::Task<SyncService::Outcome> cycle = SyncService::trySync();
                    co_await cycle;
                },
                leaveSyncLimit);
            co_await syncing;
        }
        QCoro::Task<> idling = SyncService::waitIdle();
        co_await idling;
        // Counted again because the sync may have sent some changes: of 5 waiting with 3 sent, the
        // account is noted with 2.
        QCoro::Task<> recounting = SyncService::refreshPending();
        co_await recounting;
        QCoro::Task<> noting = Accounts::note(scope, std::nullopt, SyncService::pendingCount());
        co_await noting;
        if (!AppSession::offline()) {
            QCoro::Task<bool> loggingOut = boundedWait(
                []() -> QCoro::Task<> {
                    QCoro::Task<Js> out = ApiClient::logout(std::chrono::milliseconds(logoutLimit));
                    co_await out;
                },
                logoutLimit);
            co_await loggingOut;
        }
    }
    AppSession::clear();
}

// Leaves first, because the old session's last sync and logout must run before another credential
// is saved.
QCoro::Task<> SignIn::switchTo(SavedCred credential) {
    QCoro::Task<> leaving = leave();
    co_await leaving;
    QCoro::Task<> saving = Creds::save(credential);
    co_await saving;
    PinLock::setUnlocked(true);
}

QCoro::Task<bool> SignIn::signOut() {
    // Signing out forgets the account's credential, so changes that still wait would never be sent.
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    if (SyncService::pendingCount() > 0) co_return false;
    // Read before anything is erased: the PIN and the remembered account are removed by means of
    // this credential.
    QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
    const std::optional<SavedCred> saved = co_await reading;
    QCoro::Task<> idling = SyncService::waitIdle();
    co_await idling;
    if (!AppSession::pendingReg() && !AppSession::demo() && !AppSession::offline()) {
        // The result is ignored, so an unreachable server does not keep the user from signing out
        // on this device.
        QCoro::Task<Settled<Js>> loggingOut = settle(ApiClient::logout());
        co_await loggingOut;
    }
    if (saved) {
        QCoro::Task<> clearingPin = PinLock::clear(saved);
        co_await clearingPin;
        QCoro::Task<> forgetting = Accounts::remove(saved->scope());
        co_await forgetting;
    }
    QCoro::Task<> clearing = Creds::clear();
    co_await clearing;
    PinLock::setUnlocked(false);
    AppSession::clear();
    co_return true;
}
