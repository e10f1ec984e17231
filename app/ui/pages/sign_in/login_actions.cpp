// The sign-in page's actions: online and offline sign-in, the server choice and the count of unsent
// operations that guards it, local database faults, switching users, language, back and closing.
#include <QApplication>
#include <QPointer>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/rules/user_names.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "session/creds.h"
#include "session/pin_lock.h"
#include "session/sign_in.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/sign_in/entry_nav.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/sign_in/login_texts.h"
#include "ui/pages/sign_in/shade_box.h"
#include "ui/pages/start_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/start/error_notice.h"

namespace {

constexpr std::chrono::seconds kLoginOnlineLimit{20};

// Keeps the closing step in a function-local static: built on first use, shared by setAppEnder()
// and closeApp(), and replaceable because a reference is returned.
std::function<void()>& loginAppEnder() {
    static std::function<void()> end = [] {
        if (QWidget* window = QApplication::activeWindow()) window->close();
        for (QWidget* top : QApplication::topLevelWidgets()) top->close();
        // Closing windows need not end the event loop, since a window may refuse its close event;
        // exit(0) asks the loop to return in any case.
        QCoreApplication::exit(0);
    };
    return end;
}

}  // namespace

// Replaces the closing step for the whole process, not for one page. An empty function must not be
// passed: calling it in closeApp() would throw.
void LoginPage::setAppEnder(std::function<void()> ender) {
    loginAppEnder() = std::move(ender);
}

// Checks run before the first wait, so a second press meets busy_ already set. An empty list goes
// the offline way; otherwise the online attempt is settled, so that its exception comes back as a
// value to be sorted into database fault, network failure or other.
QCoro::Task<> LoginPage::login() {
    if (busy_) co_return;
    // The page can be deleted while the coroutine is suspended, so this pointer is tested after a
    // wait before members are touched again.
    QPointer<LoginPage> self(this);
    if (user_->text().trimmed().isEmpty()) {
        showError(L::t(QStringLiteral("login.needUser")));
        co_return;
    }
    // The list is also empty after serverDown(), which leaves just the remembered store selected;
    // pressing sign-in then means an offline sign-in to that store.
    if (all_.isEmpty()) {
        QCoro::Task<> offlineOnly = loginWithoutList();
        co_await offlineOnly;
        co_return;
    }
    if (!selected_) {
        showError(L::t(QStringLiteral("login.needStore")));
        co_return;
    }
    setBusy(true);
    showError(std::nullopt);
    QCoro::Task<Settled<>> signing = settle(loginOnline(*selected_));
    const Settled<> signedIn = co_await signing;
    if (!self) co_return;
    if (signedIn.failure) {
        // localFault() has already put up its own message, which the general one below would
        // overwrite.
        if (localFault(signedIn.failure)) {
            setBusy(false);
            co_return;
        }
        // Covers a network failure that was thrown; one reported as an outcome is dealt with
        // inside loginOnline().
        if (login_texts::isNetwork(signedIn.failure)) {
            QCoro::Task<Settled<bool>> falling = settle(tryOffline(true));
            const Settled<bool> fell = co_await falling;
            if (!self) co_return;
            if (fell && *fell.value) {
                setBusy(false);
                co_return;
            }
        }
        // Also reached when the quiet offline attempt was refused or threw: the user is told why
        // the online attempt failed, not the fallback.
        showError(login_texts::netMsg(signedIn.failure));
    }
    setBusy(false);
}

// The store is taken by value, so the copy lives in the coroutine and a change of selected_ during
// the wait does not touch it.
QCoro::Task<> LoginPage::loginOnline(LoginStore store) {
    QPointer<LoginPage> self(this);
    SavedCred credential;
    credential.slug = store.slug;
    credential.storeName = store.name;
    credential.userName = UserNames::clean(user_->text());
    // The password exactly as typed: a space is part of it.
    credential.password = pass_->text();
    QCoro::Task<SignInResult> signing =
        SignIn::online(credential, std::chrono::milliseconds(kLoginOnlineLimit));
    const SignInResult result = co_await signing;
    if (!self) co_return;
    switch (result.outcome) {
        case SignInOutcome::ok:
            // The field is emptied before toStart() gives the page's place on the stack away.
            pass_->clear();
            toStart();
            break;
        case SignInOutcome::network: {
            QCoro::Task<bool> falling = tryOffline(true);
            const bool fell = co_await falling;
            if (!self) co_return;
            if (!fell) showError(L::t(QStringLiteral("login.unreachable")));
            break;
        }
        default:
            showError(result.message && !result.message->isEmpty() ? *result.message
                                                                   : L::t(QStringLiteral("login.fail")));
            break;
    }
}

// Unlike loginOffline(), it lets an exception travel on through login() to the spawn wrapper, but
// only after busy is cleared, so the buttons get their actions back.
QCoro::Task<> LoginPage::loginWithoutList() {
    QPointer<LoginPage> self(this);
    setBusy(true);
    QCoro::Task<Settled<bool>> trying = settle(tryOffline(false));
    const Settled<bool> tried = co_await trying;
    if (!self) co_return;
    if (!tried) {
        setBusy(false);
        tried.rethrow();
    }
    // With no saved account, tryOffline() has just shown its own message and this one replaces it;
    // with accounts present, the more precise refusal stays.
    if (!*tried.value) {
        QCoro::Task<QList<SavedCred>> listing = Accounts::all();
        const QList<SavedCred> accounts = co_await listing;
        if (!self) co_return;
        if (accounts.isEmpty()) showError(L::t(QStringLiteral("login.storesFail2")));
    }
    setBusy(false);
}

QCoro::Task<> LoginPage::loginOffline() {
    if (busy_) co_return;
    QPointer<LoginPage> self(this);
    setBusy(true);
    showError(std::nullopt);
    QCoro::Task<Settled<bool>> trying = settle(tryOffline(false));
    const Settled<bool> tried = co_await trying;
    if (!self) co_return;
    // The order matters: localFault() is asked only after a failure, and true means it has shown
    // its message. A plain refusal needs nothing here, as tryOffline(false) has explained it.
    if (!tried && !localFault(tried.failure))
        showError(L::t(QStringLiteral("login.offlineFail")) + Crash::describe(tried.failure));
    setBusy(false);
}

// Looks for a saved account that fits the typed name and password, then opens it through
// SignIn::offline(). The quiet flag holds back the messages but not exceptions, which callers must
// settle or let pass.
QCoro::Task<bool> LoginPage::tryOffline(bool quiet) {
    QPointer<LoginPage> self(this);
    QCoro::Task<QList<SavedCred>> listing = Accounts::all();
    const QList<SavedCred> accounts = co_await listing;
    if (!self) co_return false;
    if (accounts.isEmpty()) {
        if (!quiet) showError(L::t(QStringLiteral("login.noSavedSession")));
        co_return false;
    }
    const QString typed = user_->text();
    const QString password = pass_->text();
    std::optional<SavedCred> match;
    for (const SavedCred& account : accounts) {
        // Without a selected store, accounts of different stores are compared and the first match
        // wins. With one, letter case is ignored: slug "Main" fits "main".
        if (selected_ && account.slug.toLower() != selected_->slug.toLower()) continue;
        // Exactly as typed, compared in constant time like every other secret.
        if (!UserNames::same(account.userName, typed) ||
            !PinLock::_same(account.password.toUtf8(), password.toUtf8()))
            continue;
        match = account;
        break;
    }
    if (!match) {
        if (!quiet) showError(L::t(QStringLiteral("login.credsMismatch")));
        co_return false;
    }
    QCoro::Task<SignInResult> opening = SignIn::offline(*match);
    const SignInResult result = co_await opening;
    if (!self) co_return false;
    if (result.outcome == SignInOutcome::ok) {
        // The matched account is stored before toStart() builds the next page, so that page begins
        // with the credential already saved.
        QCoro::Task<> saving = Creds::save(*match);
        co_await saving;
        // The offline sign-in has succeeded even if the page has gone meanwhile, so the answer
        // stays true; callers test their own pointer before acting on it.
        if (!self) co_return true;
        pass_->clear();
        toStart();
        co_return true;
    }
    if (!quiet)
        showError(result.message && !result.message->isEmpty() ? *result.message
                                                               : L::t(QStringLiteral("login.fail")));
    co_return false;
}

// True means the error was a database fault and has been logged and shown; false leaves it wholly
// to the caller.
bool LoginPage::localFault(std::exception_ptr error) {
    if (!ErrorNotice::concernsDatabase(error)) return false;
    Crash::log(error, QStringLiteral("Login.LocalData"));
    showError(L::t(QStringLiteral("rep.cant")));
    if (entry_nav::shown(this)) openRepair(error);
    return true;
}

// Adds the open database's counts to those noted on the other saved accounts. With scopes of 2 and
// 1 in the open database and 4 noted on another account the total is 7; the figure noted on the
// owner's account is skipped, or it would count twice.
QCoro::Task<qint64> LoginPage::pendingAll() {
    qint64 total = 0;
    QCoro::Task<Settled<QList<std::pair<QString, qint64>>>> counting = settle(LocalStore::pendingScopes());
    Settled<QList<std::pair<QString, qint64>>> scopes = co_await counting;
    if (!scopes) co_return 0;
    for (const auto& [scope, count] : *scopes.value) total += count;
    // The comparison below is exact, so UserNames::scope() has to give the same lower-case form
    // for the owner to be recognised.
    const QString owner = LocalStore::owner().toLower();
    QCoro::Task<Settled<QList<SavedCred>>> listing = settle(Accounts::all());
    Settled<QList<SavedCred>> accounts = co_await listing;
    if (!accounts) co_return total;
    // The open database counts its own owner's entries itself; the others wait in their own files.
    for (const SavedCred& account : *accounts.value)
        if (UserNames::scope(account.slug, account.userName) != owner) total += account.pending;
    co_return total;
}

// Unsent operations are counted before the mode is stored, so a refusal leaves the current server
// and its store list untouched.
QCoro::Task<> LoginPage::switchMode(QString mode) {
    QPointer<LoginPage> self(this);
    if (ApiClient::mode() == mode) co_return;
    QCoro::Task<qint64> counting = pendingAll();
    const qint64 pending = co_await counting;
    if (!self) co_return;
    if (pending > 0) {
        showError(L::n(QStringLiteral("login.switchBlocked"), pending));
        co_return;
    }
    QCoro::Task<> storing = ApiClient::setMode(mode);
    co_await storing;
    if (!self) co_return;
    // The stores belong to the server just left; dropping them keeps a sign-in from carrying one
    // of them to the other server.
    resetStores();
    url_->setText(ApiClient::localUrl());
    // Hides the badge until the new server has answered, and redraws the mode buttons on the way.
    setNet(std::nullopt);
    // Cloud mode loads at once, and so does local mode with an address; local mode without one has
    // nothing to ask, so the address is requested instead.
    if (!ApiClient::isLocalMode() || !ApiClient::localUrl().isEmpty()) {
        QCoro::Task<> loading = loadStores();
        co_await loading;
    } else {
        showError(L::t(QStringLiteral("login.localNeedUrl")));
    }
}

QCoro::Task<> LoginPage::saveUrl() {
    QPointer<LoginPage> self(this);
    const QString address = ApiClient::cleanUrl(url_->text());
    // An address that makes no URL is asked for again here, in the page's language, rather than
    // failing every request with the URL parser's words.
    if (address.isEmpty() || !ApiClient::isServerUrl(address)) {
        showError(L::t(QStringLiteral("login.localNeedUrl")));
        co_return;
    }
    const QString stored = ApiClient::localUrl();
    const bool otherAddress = address.compare(stored, Qt::CaseInsensitive) != 0;
    // Any change of the server addressed (a new address, or leaving the cloud) strands the unsent
    // operations of the old one, so it waits until they are synced or deleted.
    if (otherAddress || !ApiClient::isLocalMode()) {
        QCoro::Task<qint64> counting = pendingAll();
        const qint64 pending = co_await counting;
        if (!self) co_return;
        if (pending > 0) {
            showError(L::n(QStringLiteral("login.switchBlocked"), pending));
            // The refused address is taken out of the field, which again shows the one that is
            // kept.
            url_->setText(stored);
            co_return;
        }
    }
    // The address is stored before the mode turns to local, so local mode does not start on the
    // previous one.
    if (otherAddress) {
        QCoro::Task<> storing = ApiClient::setLocalUrl(address);
        co_await storing;
        if (!self) co_return;
    }
    QCoro::Task<> switching = ApiClient::setMode(QStringLiteral("local"));
    co_await switching;
    if (!self) co_return;
    url_->setText(ApiClient::localUrl());
    resetStores();
    setNet(std::nullopt);
    refresh();
    QCoro::Task<> loading = loadStores();
    co_await loading;
}

QCoro::Task<> LoginPage::switchUsers() {
    // The account page is pushed over this one, hence false; back() passes true where that page
    // replaces the whole stack.
    QCoro::Task<QVariant> opening = dialogs::push(this, new AccountSwitchPage(false));
    co_await opening;
}

// Nothing after the question uses the page, so the shutdown runs to its end even if the page is
// deleted meanwhile.
QCoro::Task<> LoginPage::closeApp() {
    QPointer<LoginPage> self(this);
    dialogs::ConfirmOptions answers;
    answers.yes = L::t(QStringLiteral("yes"));
    answers.no = L::t(QStringLiteral("no"));
    QCoro::Task<bool> asking = dialogs::confirm(this, L::t(QStringLiteral("main.closeTitle")),
                                                L::t(QStringLiteral("main.closeMsg")), answers);
    const bool yes = co_await asking;
    if (!yes) co_return;
    // A sync still writing, or a database left open, would be cut off mid-way by the end of the
    // process: both are given their bounded time first.
    QCoro::Task<Settled<>> idling = settle(SyncService::waitIdle());
    // The result is not looked at: a failed wait must not keep the database from being closed.
    co_await idling;
    QCoro::Task<Settled<>> closing = settle(LocalStore::close());
    const Settled<> closed = co_await closing;
    if (!closed) Crash::log(closed.failure, QStringLiteral("Login.Close"));
    // Comes after the last log call, so the entry about a failed close can still be written before
    // the process ends.
    Crash::waitForWrites();
    loginAppEnder()();
}

QCoro::Task<> LoginPage::lang() {
    QPointer<LoginPage> self(this);
    // The order must match the names given to the sheet, because the answer is an index: 2 is
    // "Français" there and "fr" here.
    const QStringList codes{QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fr")};
    dialogs::SheetOptions options;
    options.selected = static_cast<int>(codes.indexOf(L::lang()));
    QCoro::Task<std::optional<int>> picking = dialogs::actionSheet(
        this, L::t(QStringLiteral("login.langPick")),
        {QStringLiteral("العربية"), QStringLiteral("English"), QStringLiteral("Français")}, options);
    const std::optional<int> picked = co_await picking;
    // No value means nothing was picked; the range test protects at() below.
    if (!self || !picked || *picked < 0 || *picked >= codes.size()) co_return;
    if (codes.at(*picked) == L::lang()) co_return;
    QCoro::Task<> setting = L::setLang(codes.at(*picked));
    co_await setting;
    if (!self || !entry_nav::shown(this)) co_return;
    applyTexts();
    refresh();
}

// A visit from the account switch with a stored credential returns to the start page. Otherwise
// saved accounts lead to the account page, and with none the welcome page opens.
QCoro::Task<> LoginPage::back() {
    QPointer<LoginPage> self(this);
    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
    const std::optional<SavedCred> cred = co_await readingCred;
    QCoro::Task<QList<SavedCred>> listing = Accounts::all();
    const QList<SavedCred> accounts = co_await listing;
    if (!self || !entry_nav::shown(this)) co_return;
    QWidget* target = nullptr;
    if (fromSwitch_ && cred)
        target = new StartPage();
    else if (!accounts.isEmpty())
        target = new AccountSwitchPage(true);
    else
        target = new WelcomePage();
    entry_nav::replaceAllFrom(this, target);
}
