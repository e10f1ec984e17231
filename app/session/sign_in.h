#pragma once
// Opens and closes the working session of one saved account: online against the clinic server,
// offline from the copy of the last sign-in reply kept in the account's own database, silently at
// start-up within 12 seconds, with a background check that brings an offline session online; and
// leaving, switching and signing out. Server failures become outcomes; store failures reach the
// caller. All calls come from the UI thread.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "session/saved_cred.h"

enum class SignInOutcome { ok, network, rejected, refused };

struct SignInResult {
    SignInOutcome outcome = SignInOutcome::ok;
    std::optional<QString> message;
};

class NUV_APP_EXPORT SignIn {
  public:
    using SessionEnded = std::function<QCoro::Task<>(QString)>;

    static constexpr std::chrono::seconds silentLimit{12};
    static constexpr std::chrono::seconds leaveSyncLimit{45};
    static constexpr std::chrono::seconds logoutLimit{5};

    SignIn() = delete;

    // A credential bound to another server address than the one addressed now is refused without
    // a request: its password is not sent elsewhere.
    static QCoro::Task<SignInResult> online(SavedCred credential,
                                            std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<SignInResult> offline(SavedCred credential, bool startSync = true);
    static QCoro::Task<SignInResult> silent(SavedCred credential);
    static void verifyInBackground(SavedCred credential);
    static QCoro::Task<> leave();
    static QCoro::Task<> switchTo(SavedCred credential);
    // False, with nothing changed, while operations of the account wait to be sent.
    static QCoro::Task<bool> signOut();
    // Reads the clinic's essentials into the session, keeps them and applies their pictures; a reply
    // that comes once the session it was asked for has ended changes nothing.
    static QCoro::Task<> loadEssentials();
    static QCoro::Task<> loadSavedEssentials();
    static bool essentialsFresh(std::chrono::milliseconds maxAge);
    static std::optional<QDateTime> essentialsAt();
    static QCoro::Task<> remember();

    // Installed at start-up: shows the sign-in page with the server's message, in place of every
    // screen. Called after the sync went idle and the session was cleared.
    static void setOnSessionEnded(SessionEnded hook);

    static QCoro::Task<> _verifyCore(SavedCred credential);
    static QCoro::Task<> _endSession(QString message);
    // Tests: forgets when the essentials were last loaded.
    static void clearMemory();
};
