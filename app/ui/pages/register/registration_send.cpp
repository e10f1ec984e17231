// Sending the registration page's form: the checks, the request, and what an accepted registration
// leaves on the device. The password goes only into the request and the saved credential.
#include <stdexcept>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "session/creds.h"
#include "session/demo/demo.h"
#include "session/onboard.h"
#include "session/pin_lock.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/register/registration_page.h"
#include "ui/quick/quick_mode.h"
#include "ui/start/safe_error_widget.h"

namespace {

// An alert whose failure is kept, so the page can clear its busy state before passing it on.
QCoro::Task<Settled<>> regTell(QWidget* context, QString titleKey, QString message) {
    QCoro::Task<Settled<>> telling = settle(dialogs::alert(context, L::t(titleKey), std::move(message)));
    Settled<> told = co_await telling;
    co_return told;
}

}  // namespace

// The steps run strictly one after another, and an exception from one ends the coroutine there, so
// the later steps are skipped and send() receives the failure. A first registration leaves the
// demo, saves the credential and sets the PIN before the record is stored. A resend, where record_
// is set, goes straight to storing the record and starting the pending session.
QCoro::Task<> RegistrationPage::keep(OnboardState stored, QString userName, QString password) {
    // Registering from the demo keeps the way of working tried there.
    bool quickFromDemo = false;
    if (!record_) {
        QCoro::Task<bool> asking = Demo::isOn();
        const bool demoPref = co_await asking;
        const bool inDemo = demoPref || AppSession::demo();
        // Read before Demo::leave(), so the answer is taken while the demo is still on; the mode
        // is set again further down, after the pending session has started.
        quickFromDemo = inDemo && QuickMode::on();
        if (inDemo) {
            QCoro::Task<> leaving = Demo::leave();
            co_await leaving;
        }
        SavedCred cred;
        cred.slug = stored.slug;
        cred.storeName = stored.clinicName;
        cred.userName = userName;
        cred.password = password;
        QCoro::Task<> saving = Creds::save(cred);
        co_await saving;
        QCoro::Task<> locking = PinLock::set(form_.pin, cred);
        co_await locking;
    }
    QCoro::Task<> recording = Onboard::save(stored);
    co_await recording;
    QCoro::Task<> opening = Onboard::startPendingSession(stored);
    co_await opening;
    if (quickFromDemo) {
        QCoro::Task<> switching = QuickMode::set(true);
        co_await switching;
    }
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
}

// Checks a copy of the form, posts it, and on an ok reply has keep() store the result before the
// alert and the move to the main page. After setBusy(true) the awaited calls are settled, so their
// failures come back as values and a page that still exists gets its busy state cleared.
QCoro::Task<> RegistrationPage::send() {
    if (busy_) co_return;
    // The page can be destroyed during a wait; self then turns null, and members must not be
    // touched.
    QPointer<RegistrationPage> self(this);
    // A copy, so edits made while the request runs change neither the request nor what accepted()
    // builds from it.
    const RegistrationForm form = form_;
    if (const std::optional<QString> problem = form.problem()) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("reg.checkTitle")), L::t(*problem));
        co_await telling;
        co_return;
    }
    std::optional<SavedCred> cred;
    if (record_) {
        QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
        cred = co_await reading;
        if (!self) co_return;
        if (!cred) {
            QCoro::Task<> telling =
                dialogs::alert(this, L::t(QStringLiteral("error")), L::t(QStringLiteral("reg.credsLost")));
            co_await telling;
            co_return;
        }
    }
    // A resend uses the stored user name and the saved credential's password, whatever the form
    // holds; a first registration takes both from the form.
    const QString userName = record_ ? record_->userName : UserNames::clean(form.userName);
    const QString password = record_ ? cred->password : form.password;
    const bool resend = record_.has_value();
    OnboardState base = record_ ? *record_ : OnboardState::create();
    if (!record_) {
        base.kind = form.kind;
        base.userName = userName;
    }

    setBusy(true);
    QCoro::Task<Settled<Js>> posting =
        settle(ApiClient::register_(form.request(record_, userName, password, pictureUrl_)));
    Settled<Js> replied = co_await posting;
    if (!self) co_return;
    std::exception_ptr failure = replied.failure;
    Settled<> told;
    if (!failure && replied.value->b(QStringLiteral("ok"))) {
        const OnboardState stored = form.accepted(base, *replied.value);
        QCoro::Task<Settled<>> keeping = settle(keep(stored, userName, password));
        const Settled<> kept = co_await keeping;
        failure = kept.failure;
        if (!failure && self) {
            // Set once keep() has succeeded, so another send from this page counts as a resend.
            // The flag `resend` was fixed earlier, which is why a first registration still gets
            // the "sent" texts here.
            record_ = stored;
            QCoro::Task<Settled<>> telling =
                regTell(this, resend ? QStringLiteral("reg.resentTitle") : QStringLiteral("reg.sentTitle"),
                        L::t(resend ? QStringLiteral("reg.resentMsg") : QStringLiteral("reg.sentMsg")));
            told = co_await telling;
            if (told && self) {
                if (Nav* nav = nav::appNav()) nav->replaceAll(buildGuarded([] { return new MainPage(); }));
            }
        }
    } else if (!failure) {
        const std::optional<QString> message = replied.value->message();
        QCoro::Task<Settled<>> telling =
            regTell(this, QStringLiteral("reg.checkTitle"),
                    message && !message->isEmpty() ? *message : L::t(QStringLiteral("svc.unexpected")));
        told = co_await telling;
    }
    if (failure && self) {
        // Judged on the original exception, before a plain runtime_error may take its place below.
        const bool network = failureKindOf(failure) == FailureKind::Network;
        // A server error page may echo the form back: the password never goes on into the crash
        // log or onto the screen.
        const QString described = Crash::describe(failure);
        // An empty password has to be left out: every text contains the empty string, and
        // replacing it would put dots between all the characters.
        if (!password.isEmpty() && described.contains(password))
            failure = std::make_exception_ptr(std::runtime_error(
                QString(described).replace(password, QStringLiteral("•••")).toStdString()));
        if (!network) Crash::log(failure, QStringLiteral("Register.Send"));
        QCoro::Task<Settled<>> telling =
            regTell(this, network ? QStringLiteral("reg.checkTitle") : QStringLiteral("error"),
                    network ? L::t(QStringLiteral("reg.needNet")) : Crash::describe(failure));
        told = co_await telling;
    }
    if (self) setBusy(false);
    // Comes after the busy state is cleared; what is passed on here is a failure of the alert
    // itself, not of the request.
    told.rethrow();
}
