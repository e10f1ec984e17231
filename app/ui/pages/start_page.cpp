/*
 * Shows the brand and a progress ring while it decides which page the application opens with. The
 * first show event queues route(), which runs routeSteps() and turns its exceptions into a
 * fallback page. The steps go from the strongest state to the weakest: demo, open session,
 * registration record, saved credentials, and last the welcome or account page. The first that
 * applies replaces the page stack and ends the search, so the order of the branches matters. The
 * coroutines hold the page through a QPointer because it may be gone after any wait.
 */
#include "ui/pages/start_page.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/db/sqlite_error.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/brand_mark.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/creds.h"
#include "session/demo/demo.h"
#include "session/onboard.h"
#include "session/pin_lock.h"
#include "session/sign_in.h"
#include "sync/sync_service.h"
#include "ui/pages/start_routes.h"

namespace {

// Carries a plain message as an exception, since Crash::log takes an exception pointer.
class RouteFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace

StartPage::StartPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-page"));
    auto* col = new QVBoxLayout(this);
    col->setSpacing(14);
    col->addStretch(1);
    col->addWidget(new BrandMark(96, this), 0, Qt::AlignHCenter);
    auto* name = new KitText(
        L::appName(), [] { return T::bold(24); }, this);
    name->setObjectName(QStringLiteral("start-name"));
    name->setLtr(true);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(name);
    col->addWidget(new BusyRing(28, this), 0, Qt::AlignHCenter);
    statusLine_ = new KitText(
        QString(), [] { return T::reg(13, C::muted()); }, this);
    statusLine_->setObjectName(QStringLiteral("start-status"));
    statusLine_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(statusLine_);
    col->addStretch(1);
}

void StartPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (routed_) return;
    // Show events come again whenever the page is hidden and shown. The flag is set before the
    // timer is queued, so routing starts once for each page object.
    routed_ = true;
    // After the first frame has been drawn.
    QTimer::singleShot(0, this, [this] {
        QPointer<StartPage> self(this);
        Crash::run([self] { return route(self); }, QStringLiteral("StartPage.Route"));
    });
}

void StartPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) applyStatus();
    QWidget::changeEvent(event);
}

void StartPage::applyStatus() {
    // status_ holds the translation key, not the text, so a language change can translate the
    // current status again.
    statusLine_->setText(status_.isEmpty() ? QString() : L::t(status_));
}

void StartPage::say(const QPointer<StartPage>& page, const QString& key) {
    // Steps report their status after waits, when the page may have been deleted or covered by
    // another; the status is then dropped.
    if (!page || !page->isVisible()) return;
    page->status_ = key;
    page->applyStatus();
}

void StartPage::go(const QPointer<StartPage>& page, const std::function<QWidget*()>& make) {
    start_routes::replaceStack(page, make);
}

// Tells whether a database error is the cause, even when it is wrapped. A SqliteError inside an
// exception made by std::throw_with_nested misses the first handler, matches the second and is
// found by the recursive call. A nested exception that holds nothing gives a null pointer and so
// false.
bool StartPage::engineFailure(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError&) {
        return true;
    } catch (const std::nested_exception& wrapped) {
        return engineFailure(wrapped.nested_ptr());
    } catch (...) {
        return false;
    }
}

QCoro::Task<> StartPage::route(QPointer<StartPage> page) {
    std::exception_ptr failure;
    try {
        QCoro::Task<> deciding = routeSteps(page);
        co_await deciding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    Crash::log(failure, QStringLiteral("StartPage.Route"));
    try {
        // A database failure leads to the sign-in page and passes the error along. If opening that
        // page throws as well, control goes on to the welcome page below, which also serves all
        // other failures.
        if (engineFailure(failure)) {
            go(page, [failure] { return start_routes::login(L::t(QStringLiteral("rep.cant")), failure); });
            co_return;
        }
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("StartPage.Route"));
    }
    try {
        go(page, [] { return start_routes::welcome(); });
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("StartPage.Route"));
    }
}

QCoro::Task<> StartPage::routeSteps(QPointer<StartPage> page) {
    // Capturing the parameter by reference is sound because it lives in the coroutine's frame,
    // which outlasts the lambda.
    const auto openMain = [&page] { go(page, [] { return start_routes::main(); }); };

    QCoro::Task<bool> askingDemo = Demo::isOn();
    if (co_await askingDemo) {
        QCoro::Task<> entering = Demo::enter();
        co_await entering;
        openMain();
        co_return;
    }
    // Passed on every route except demo, before the session and the saved credentials are looked
    // at.
    QCoro::Task<> leavingDemo = LocalStore::useDemo(false);
    co_await leavingDemo;

    // A session whose registration is still pending is not enough here; it goes on to the record
    // branches below.
    if (AppSession::hasSession() && !AppSession::pendingReg() && !AppSession::demo()) {
        QCoro::Task<> choosingPin = start_routes::ensurePin();
        co_await choosingPin;
        openMain();
        co_return;
    }

    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
    const std::optional<SavedCred> cred = co_await readingCred;
    QCoro::Task<std::optional<OnboardState>> readingRecord = Onboard::get();
    const std::optional<OnboardState> record = co_await readingRecord;

    // With neither credentials nor a record, remembered accounts decide: none gives the welcome
    // page, one or more the account switch.
    if (!cred && !record) {
        QCoro::Task<QList<SavedCred>> readingAccounts = Accounts::all();
        const QList<SavedCred> accounts = co_await readingAccounts;
        if (accounts.isEmpty())
            go(page, [] { return start_routes::welcome(); });
        else
            go(page, [] { return start_routes::accountSwitch(true); });
        co_return;
    }

    // Comes before both the record and the credential routes, so neither opens the main page until
    // the PIN request has returned. An already unlocked application is not asked again.
    if (!PinLock::unlocked()) {
        QCoro::Task<bool> checkingPin = PinLock::hasPin();
        if (co_await checkingPin) {
            QCoro::Task<> askingPin = start_routes::requirePin();
            co_await askingPin;
        }
    }

    // Any state but 2 opens the main page on a pending session without waiting for the check.
    if (record && record->state != 2) {
        QCoro::Task<> opening = Onboard::startPendingSession(*record);
        co_await opening;
        QCoro::Task<> counting = SyncService::refreshPending();
        co_await counting;
        openMain();
        // The check runs on after this coroutine has ended. Its lambda captures nothing, so it
        // depends on neither the page nor the record.
        Crash::run(
            []() -> QCoro::Task<> {
                QCoro::Task<std::optional<QString>> checking = Onboard::check();
                co_await checking;
            },
            QStringLiteral("Start.OnboardCheck"));
        co_return;
    }

    // Here the state is 2, so the check is awaited with a status line. A full session opens the
    // main page directly; otherwise a pending one is started if there is none, and the main page
    // opens all the same. The returned text is logged, not shown.
    if (record) {
        say(page, QStringLiteral("start.signingIn"));
        QCoro::Task<std::optional<QString>> checking = Onboard::check();
        const std::optional<QString> text = co_await checking;
        if (AppSession::hasSession() && !AppSession::pendingReg()) {
            openMain();
            co_return;
        }
        if (!AppSession::hasSession()) {
            QCoro::Task<> opening = Onboard::startPendingSession(*record);
            co_await opening;
        }
        openMain();
        if (text)
            Crash::log(std::make_exception_ptr(RouteFailure(text->toStdString())),
                       QStringLiteral("Start.ApprovedSignIn"));
        co_return;
    }

    // Reaching this line means there is no record, and the case with neither returned earlier, so
    // cred holds a value. Offline sign-in is tried first; the silent one follows when its outcome
    // is not ok.
    QCoro::Task<SignInResult> offline = SignIn::offline(*cred, false);
    const SignInResult fromSnapshot = co_await offline;
    if (fromSnapshot.outcome == SignInOutcome::ok) {
        QCoro::Task<> choosingPin = start_routes::ensurePin();
        co_await choosingPin;
        openMain();
        // Called after the main page is open and not awaited, so the user doesn't wait for it.
        SignIn::verifyInBackground(*cred);
        co_return;
    }
    say(page, QStringLiteral("start.signingIn"));
    QCoro::Task<SignInResult> silent = SignIn::silent(*cred);
    const SignInResult signedIn = co_await silent;
    if (signedIn.outcome == SignInOutcome::ok) {
        QCoro::Task<> choosingPin = start_routes::ensurePin();
        co_await choosingPin;
        openMain();
        co_return;
    }
    const QString message = signedIn.message.value_or(QString());
    // The message is empty when the result carries none. The null error sets this apart from the
    // database failure in route(), which passes its exception to the same page.
    go(page, [message] { return start_routes::login(message, nullptr); });
}
