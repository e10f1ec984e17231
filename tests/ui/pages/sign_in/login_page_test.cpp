// The sign-in page against the clinic server stand-in, driven by its keys: the clinic list and its
// filter, the server-down fallback, online and offline sign-in, the connection settings with the
// guard of unsent operations, the version line, the update offer, language, back and closing.
#include <gtest/gtest.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSysInfo>

#include "core/log/crash.h"
#include "core/log/net_log.h"
#include "data/db/sqlite_error.h"
#include "data/local/local_store.h"
#include "net/net_state.h"
#include "nuv_ui/controls/picker.h"
#include "support/tls_server.h"
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/sign_in/entry_fixture.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/sign_in/login_parts.h"
#include "ui/pages/start_page.h"
#include "ui/start/error_notice.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

class LoginPageTest : public EntryScreenTest {
  protected:
    void SetUp() override {
        EntryScreenTest::SetUp();
        UpdateService::clearMemory();
        UpdateService::setSite(server.baseUrl() + "/site/nuvclinic/");
        UpdateService::setOnOffer([this](UpdateService::Offer offer) -> QCoro::Task<> {
            offers << offer;
            co_return;
        });
        // Takes the place of ending the application and notes the state at that moment as two
        // digits, sync running and database open. "1 0" would be a running sync with the database
        // closed.
        LoginPage::setAppEnder([this] {
            ends << QStringLiteral("%1 %2").arg(SyncService::syncing()).arg(LocalStore::current() != nullptr);
        });
    }
    void TearDown() override {
        // The ender captures this fixture, so it is taken out before the fixture goes.
        LoginPage::setAppEnder({});
        EntryScreenTest::TearDown();
    }
    // Null as soon as another page is on top. `error()` and `shownSlugs()` use the result
    // unchecked, so they are for moments when the sign-in page is showing.
    LoginPage* page() const { return qobject_cast<LoginPage*>(nav->top()); }
    // Opens the page as the only screen and waits for its start to end.
    LoginPage* open(const QString& message = {}, bool fromSwitch = false,
                    std::exception_ptr error = nullptr) {
        // Replaces the whole stack, so a test may call `open()` again and still have a single
        // screen.
        nav->replaceAll(new LoginPage(message, fromSwitch, error));
        // Fifteen seconds outlast the longest start tested here, a list given up after eight
        // seconds or answered after nine. Null is returned if another page has taken over by then.
        waitUntil([&] { return page() && page()->appeared() && !page()->busy(); }, 15000);
        return page();
    }
    // Also false when the page has been replaced. `signIn` therefore ignores the result: a
    // successful sign-in leads away from this page.
    bool idle() {
        return waitUntil([&] { return page() && !page()->busy(); }, 15000);
    }
    QStringList shownSlugs() const {
        QStringList out;
        for (const LoginStore& s : page()->shownStores()) out << s.slug;
        return out;
    }
    void serveClinics(const QList<std::pair<QString, QString>>& clinics) {
        // The list is captured by value because the handler answers later requests, after the
        // caller's list may be gone. It has to be set before `open()` to be seen by the first
        // load.
        server.handle("MedAccount/Stores", [clinics](const ClinicRequest&) {
            OJson list = OJson::array();
            for (const auto& [slug, name] : clinics)
                list.push_back({{"slug", slug.toStdString()}, {"name", name.toStdString()}});
            return ClinicReply::ok({{"stores", list}});
        });
    }
    bool onStartPage() { return startPageOpened(); }
    // No error and an empty one both read as an empty text here.
    QString error() const { return page()->errorText().value_or(QString()); }
    void signIn(const QString& user, const QString& password) {
        type("login-user", user);
        type("login-pass", password);
        ASSERT_TRUE(press("login-btn"));
        idle();
    }

    QList<UpdateService::Offer> offers;
    QStringList ends;
};

TEST_F(LoginPageTest, TheClinicListLoadsAndTheSearchFiltersIt) {
    serveClinics({{"noor", "Al Noor Clinic"}, {"noor-dental", "Noor Dental"}, {"sham", "Sham Clinic"}});
    ASSERT_TRUE(open());
    EXPECT_EQ(shownSlugs(), QStringList({"noor", "noor-dental", "sham"}));
    EXPECT_EQ(page()->allStores().size(), 3);
    // With several clinics and nothing remembered the page makes no choice of its own.
    EXPECT_FALSE(page()->selectedStore());
    ASSERT_EQ(page()->online(), std::optional<bool>(true));
    EXPECT_TRUE(visible("login-net"));
    EXPECT_TRUE(find<NetBadge>("login-net")->isOnline());
    EXPECT_EQ(NetState::online(), std::optional<bool>(true));
    // Nothing remembered: no offline, switch or repair buttons.
    EXPECT_FALSE(visible("login-offline"));
    EXPECT_FALSE(visible("login-switch"));
    EXPECT_FALSE(visible("login-repair"));
    png("login-fresh");

    struct Step {
        const char* search;
        QStringList shown;
        const char* selected;
    };
    // The steps share one page and build on each other: which clinic is chosen after a search
    // depends on the choice the step before left.
    const QList<Step> steps{
        {"dental", {"noor-dental"}, "noor-dental"},        // one left: chosen
        {"noor", {"noor", "noor-dental"}, "noor-dental"},  // still among those shown: kept
        {"clinic", {"noor", "sham"}, ""},                  // the chosen one hidden, two others: none
        {"", {"noor", "noor-dental", "sham"}, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.search);
        type("login-store-search", s.search);
        EXPECT_EQ(shownSlugs(), s.shown);
        // No choice is compared as an empty slug.
        EXPECT_EQ(page()->selectedStore() ? page()->selectedStore()->slug : QString(), s.selected);
        auto* picker = find<Picker>("login-store-picker");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->combo()->count(), s.shown.size());
    }
    // Picking from the list chooses the shown clinic at that place.
    find<Picker>("login-store-picker")->combo()->activated(2);
    QApplication::processEvents();
    ASSERT_TRUE(page()->selectedStore());
    EXPECT_EQ(page()->selectedStore()->slug, "sham");
}

TEST_F(LoginPageTest, ARememberedAccountFillsTheUserAndChoosesItsClinic) {
    // The remembered clinic is listed second, so choosing simply the first one would fail.
    serveClinics({{"clinic-b", "Clinic B"}, {"clinic-a", "Clinic A"}});
    signedInOnceAsOmar();
    ASSERT_TRUE(open());
    EXPECT_EQ(find<ShadeBox>("login-user")->text(), "omar");
    ASSERT_TRUE(page()->selectedStore());
    EXPECT_EQ(page()->selectedStore()->slug, "clinic-a");
    EXPECT_TRUE(visible("login-offline"));
    EXPECT_TRUE(visible("login-switch"));
    EXPECT_TRUE(visible("login-repair"));
    EXPECT_FALSE(AppSession::hasSession());  // no session stays open here
    png("login-remembered");

    // Opened from "Sign in as another user": the saved user name is not filled in.
    ASSERT_TRUE(open({}, true));
    EXPECT_EQ(find<ShadeBox>("login-user")->text(), "");
}

TEST_F(LoginPageTest, TheListWaitsEightSecondsWhenAnAccountIsRememberedElseThirty) {
    // A server answering after 9 s: too slow with an account to fall back on, in time without one.
    server.inject("MedAccount/Stores",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(9000), -1});
    // Nobody is remembered yet, so the page waits up to thirty seconds and the reply after nine
    // still counts.
    ASSERT_TRUE(open());
    EXPECT_EQ(page()->online(), std::optional<bool>(true));
    EXPECT_FALSE(page()->allStores().isEmpty());

    // Remembering an account is enough to shorten the wait, no sign-in is needed. The same nine
    // seconds now exceed the limit of eight, and the page counts as offline.
    run(Accounts::put(cred("omar", "pw-omar")));
    ASSERT_TRUE(open());
    EXPECT_EQ(page()->online(), std::optional<bool>(false));
    EXPECT_TRUE(page()->allStores().isEmpty());
}

TEST_F(LoginPageTest, ASlowServerLeavesThePageWorking) {
    server.inject("MedAccount/Stores",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(1500), 1});
    // Opened without `open()`, which would return only after the load, when there is nothing left
    // to see of it.
    nav->replaceAll(new LoginPage({}, false, nullptr));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->busy(); }));
    EXPECT_TRUE(visible("login-busy"));
    // Sign-in and reload are blocked during the load, while the text boxes stay usable.
    EXPECT_FALSE(tappable("login-btn"));
    EXPECT_FALSE(tappable("login-reload"));
    type("login-user", "lina");  // typing goes on while the list loads
    EXPECT_EQ(find<ShadeBox>("login-user")->text(), "lina");
    png("login-loading");
    ASSERT_TRUE(idle());
    EXPECT_TRUE(tappable("login-btn"));
    EXPECT_FALSE(visible("login-busy"));
}

TEST_F(LoginPageTest, TheServerDownOffersTheSavedClinicForAnOfflineSignIn) {
    signedInOnceAsOmar();
    serverDown();
    ASSERT_TRUE(open());
    EXPECT_EQ(page()->online(), std::optional<bool>(false));
    EXPECT_FALSE(find<NetBadge>("login-net")->isOnline());
    // `allStores()` holds what the server sent, here nothing. The clinic on show comes from the
    // saved account.
    EXPECT_TRUE(page()->allStores().isEmpty());
    EXPECT_EQ(shownSlugs(), QStringList({"clinic-a"}));
    ASSERT_TRUE(page()->selectedStore());
    EXPECT_EQ(error(), L::t("login.serverDownSaved"));
    png("login-server-down");

    // A wrong password matches no saved sign-in; the right one opens the saved session.
    signIn("omar", "pw-omar ");
    EXPECT_EQ(error(), L::t("login.credsMismatch"));
    // The user name is matched without regard to case or outer blanks, but the password above
    // failed for a single blank at its end.
    type("login-user", "  OMAR ");
    type("login-pass", "pw-omar");
    enter("login-pass");
    ASSERT_TRUE(onStartPage());
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(saved()->userName, "omar");
}

TEST_F(LoginPageTest, TheServerDownWithNothingSavedSaysItCannotBeReached) {
    serverDown();
    ASSERT_TRUE(open(QStringLiteral("Session ended by the server")));
    // The load's own message replaces the one the page was opened with.
    EXPECT_EQ(error(), L::t("login.unreachable"));
    EXPECT_TRUE(page()->shownStores().isEmpty());
    // With no clinic to choose from, the message is about the list that could not be loaded and
    // not about a missing choice.
    signIn("omar", "pw-omar");
    EXPECT_EQ(error(), L::t("login.storesFail2"));
}

TEST_F(LoginPageTest, TheMessageItWasOpenedWithShowsOnceTheListIsIn) {
    ASSERT_TRUE(open(QStringLiteral("Your session ended: password changed")));
    // A load that succeeds has no message of its own, so the one given at opening stays.
    EXPECT_EQ(error(), "Your session ended: password changed");
    EXPECT_TRUE(visible("login-error"));
    png("login-message");
}

TEST_F(LoginPageTest, OnlineSignInOpensTheStartPageAndRefusalsSayWhy) {
    // Two clinics, so that none is chosen until the search narrows the list to one.
    serveClinics({{"clinic-a", "Clinic A"}, {"clinic-b", "Clinic B"}});
    ASSERT_TRUE(open());
    struct Case {
        const char* name;
        const char* clinic;  // "" none chosen
        const char* user;
        const char* password;
        QString error;
    };
    // The case without a clinic has to come first. Emptying the search keeps a clinic that is
    // already chosen, so after "Clinic A" the page would no longer be without one.
    const QList<Case> cases{
        {"no clinic", "", "omar", "pw-omar", L::t("login.needStore")},
        {"no user name", "clinic-a", "   ", "pw-omar", L::t("login.needUser")},
        {"wrong password", "clinic-a", "omar", "nope", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Searching for "Clinic A" leaves one clinic, which the page then chooses by itself.
        type("login-store-search", *c.clinic ? "Clinic A" : "");
        ASSERT_EQ(page()->selectedStore().has_value(), *c.clinic != 0);
        signIn(c.user, c.password);
        // The table gives no text for the wrong password, so there it is enough that some message
        // shows.
        if (!c.error.isEmpty())
            EXPECT_EQ(error(), c.error);
        else
            EXPECT_FALSE(error().isEmpty());
        EXPECT_EQ(qobject_cast<LoginPage*>(nav->top()), page());
        EXPECT_FALSE(AppSession::hasSession());
    }
    type("login-store-search", "Clinic A");
    signIn("Omar", "pw-omar");
    ASSERT_TRUE(onStartPage());
    // The start page takes the place of the sign-in page, so there is no way back to it.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_FALSE(AppSession::offline());
    settleAfterLogin();
}

TEST_F(LoginPageTest, AnUnreachableServerDuringSignInFallsBackToTheSavedSession) {
    signedInOnceAsOmar();
    // The list loads normally and only the sign-in call is cut off afterwards. The page believes
    // it is online when the fallback has to step in.
    ASSERT_TRUE(open());
    server.inject("MedAccount/Login", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
    signIn("lina", "pw-lina");  // nothing saved for Lina: said so
    EXPECT_EQ(error(), L::t("login.unreachable"));
    type("login-pass", "pw-omar");
    type("login-user", "omar");
    enter("login-pass");
    ASSERT_TRUE(onStartPage());
    // Opened from the saved snapshot: the server never accepted a sign-in meanwhile.
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_EQ(AppSession::userName(), "omar");
    // The one sign-in counted is the earlier one that saved Omar's session.
    EXPECT_EQ(server.logins(), 1);
}

TEST_F(LoginPageTest, PasswordsStayHiddenAndOutOfTheLogs) {
    ASSERT_TRUE(open());
    auto* pass = find<ShadeBox>("login-pass");
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Password);
    type("login-pass", "Secret-77 pass");
    ASSERT_TRUE(press("login-pass-show"));
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Normal);
    ASSERT_TRUE(press("login-pass-show"));
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Password);
    // A failing reply is chosen because errors are what gets logged, and a password sent along
    // could end up there.
    server.inject("MedAccount/Login", {ClinicFault::Kind::HtmlError, "Boom", true, 500, {}, -1});
    // The search picks the clinic. Without one the sign-in would stop at the missing choice and
    // never reach the failing reply.
    type("login-store-search", "clinic-a");
    signIn("omar", "Secret-77 pass");
    EXPECT_FALSE(error().isEmpty());
    EXPECT_FALSE(error().contains("Secret-77"));
    // The log is written in the background, so reading it before the writes are done could miss a
    // leak.
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    if (log.open(QIODevice::ReadOnly)) EXPECT_FALSE(log.readAll().contains("Secret-77"));
    // The log of requests is separate from the log file, and both the address and the error text
    // of an entry could carry the password.
    for (const NetLogEntry& e : NetLog::snapshot()) {
        EXPECT_FALSE(e.path.contains("Secret-77"));
        EXPECT_FALSE(e.err.value_or(QString()).contains("Secret-77"));
    }
}

TEST_F(LoginPageTest, TheLocalAddressIsCleanedSavedAndConnectedTo) {
    ASSERT_TRUE(open());
    EXPECT_FALSE(visible("login-url"));
    ASSERT_TRUE(press("login-conn"));
    ASSERT_TRUE(page()->connectionOpen());
    EXPECT_TRUE(visible("login-url"));
    EXPECT_EQ(find<Btn>("login-mode-local")->kind(), BtnKind::primary);
    EXPECT_EQ(find<Btn>("login-mode-cloud")->kind(), BtnKind::ghost);
    EXPECT_EQ(find<ShadeBox>("login-url")->text(), server.baseUrl());
    png("login-connection");

    // The same address in other letters and with spaces and a slash: nothing new stored, but local
    // mode and a fresh list.
    const int asked = server.count("MedAccount/Stores");
    const QString port = QString::number(server.port());
    type("login-url", "  HTTP://127.0.0.1:" + port + "/ ");
    ASSERT_TRUE(press("login-save-url"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ApiClient::localUrl(), server.baseUrl());
    EXPECT_EQ(server.count("MedAccount/Stores"), asked + 1);
    // The box now shows the address as stored, without the blanks, capitals and slash that were
    // typed.
    EXPECT_EQ(find<ShadeBox>("login-url")->text(), server.baseUrl());

    // A bare host and port gets its scheme; Enter saves as the button does.
    type("login-url", " 127.0.0.1:" + port + "/");
    QTest::keyClick(find<ShadeBox>("login-url")->edit(), Qt::Key_Return);
    // The new request is waited for first: `idle()` alone could be true before the load has begun.
    ASSERT_TRUE(waitUntil([&] { return server.count("MedAccount/Stores") == asked + 2; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ApiClient::localUrl(), "http://127.0.0.1:" + port);
    EXPECT_FALSE(page()->allStores().isEmpty());

    // Blanks alone count as no address.
    type("login-url", "   ");
    ASSERT_TRUE(press("login-save-url"));
    EXPECT_EQ(error(), L::t("login.localNeedUrl"));
}

TEST_F(LoginPageTest, LocalModeWithoutAnAddressAsksForOne) {
    // The fixture runs in local mode, so emptying the address leaves the page with no server to
    // ask.
    run(ApiClient::setLocalUrl(""));
    ASSERT_TRUE(open());
    // The settings open by themselves, so the user sees the box that has to be filled in.
    EXPECT_TRUE(page()->connectionOpen());
    EXPECT_TRUE(visible("login-url"));
    EXPECT_EQ(error(), L::t("login.localNeedUrl"));
    EXPECT_EQ(server.count("MedAccount/Stores"), 0);
}

// An address that makes no URL is asked for again in the page's language; it is neither stored nor
// asked of, so the URL parser's English never reaches the screen.
TEST_F(LoginPageTest, AnAddressThatMakesNoUrlIsAskedForAgainInThePagesLanguage) {
    useLang("ar");
    window->setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(open());
    ASSERT_TRUE(press("login-conn"));
    const QString stored = ApiClient::localUrl();
    const int asked = server.count("MedAccount/Stores");
    // A blank inside the host with a port too high, a port above the limit of 65535 alone, and an
    // IPv6 bracket that is never closed.
    for (const char* typed : {"clinic srv:99999", "http://10.0.0.2:99999", "[::1"}) {
        type("login-url", typed);
        ASSERT_TRUE(press("login-save-url"));
        ASSERT_TRUE(idle());
        EXPECT_EQ(error(), L::t("login.localNeedUrl")) << typed;
        EXPECT_FALSE(error().contains("Invalid")) << typed;
        EXPECT_EQ(ApiClient::localUrl(), stored) << typed;
    }
    // Counted once after the three attempts: not one of them asked the server for a list.
    EXPECT_EQ(server.count("MedAccount/Stores"), asked);
    png("login-bad-address");
}

TEST_F(LoginPageTest, TheServerCannotChangeWhileOperationsWait) {
    signedInOnceAsOmar();
    // Three of Lina's operations wait in her own file; Omar's database is the open one with two.
    run(Accounts::put(cred("lina", "pw-lina")));
    // Her database is not open, so this noted number is what can be known of her waiting
    // operations.
    run(Accounts::note("clinic-a:lina", std::nullopt, 3));
    auto db = run(LocalStore::db());
    for (const char* id : {"p1", "p2"})
        run(
            db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts) "
                     "VALUES ('clinic-a:omar', 'patient', ?, '{}', '', '2026-03-01T09:00:00', 0)",
                     {QString::fromLatin1(id)}));
    run(Accounts::note("clinic-a:omar", std::nullopt, 40));  // the outbox counts, not the note
    ASSERT_TRUE(open());
    ASSERT_TRUE(press("login-conn"));
    // Two rows in Omar's open database and three noted for Lina make 5. Had his note been used
    // instead of his rows, it would be 43.
    const QString blocked = L::n("login.switchBlocked", 5);

    ASSERT_TRUE(press("login-mode-cloud"));
    ASSERT_TRUE(waitUntil([&] { return error() == blocked; }));
    // The mode must not be stored before the check, or the refusal would come too late.
    EXPECT_EQ(ApiClient::mode(), "local");

    // The same mode again does nothing, not even a count.
    const int asked = server.count("MedAccount/Stores");
    ASSERT_TRUE(press("login-mode-local"));
    QApplication::processEvents();
    EXPECT_EQ(server.count("MedAccount/Stores"), asked);

    type("login-url", "http://10.1.1.9:8080");
    ASSERT_TRUE(press("login-save-url"));
    // The refused address is taken out of the box and the stored one put back, so the screen never
    // shows a server that is not in use.
    ASSERT_TRUE(waitUntil([&] { return find<ShadeBox>("login-url")->text() == server.baseUrl(); }));
    EXPECT_EQ(error(), blocked);
    EXPECT_EQ(ApiClient::localUrl(), server.baseUrl());
    png("login-switch-blocked");

    // The first address of a device that worked elsewhere is a change of server too.
    run(ApiClient::setLocalUrl(""));
    type("login-url", server.baseUrl());
    ASSERT_TRUE(press("login-save-url"));
    // Here the stored address is empty, so putting it back empties the box.
    ASSERT_TRUE(waitUntil([&] { return find<ShadeBox>("login-url")->text().isEmpty(); }));
    EXPECT_EQ(error(), blocked);
    EXPECT_EQ(ApiClient::localUrl(), "");

    // Once nothing waits, the move goes through.
    run(db->exec("DELETE FROM PendingOp"));
    run(Accounts::note("clinic-a:lina", std::nullopt, 0));
    type("login-url", server.baseUrl());
    ASSERT_TRUE(press("login-save-url"));
    ASSERT_TRUE(waitUntil([&] { return ApiClient::localUrl() == server.baseUrl(); }));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(page()->allStores().isEmpty());
}

TEST_F(LoginPageTest, TheVersionLineAndTheUpdateOfferComeWithThePage) {
    testing_support::TlsServer site;
    ASSERT_TRUE(site.valid());
    const QSslConfiguration kept = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = kept;
    // The site uses a certificate of its own, which has to be trusted for the update check to read
    // the file. The former configuration is kept, since the default applies to the whole process.
    trusting.addCaCertificate(site.certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    // Set before `open()`, as the page starts the check when it opens.
    UpdateService::setSite(site.baseUrl() + "/site/nuvclinic/");
    site.serve("site/nuvclinic/version.json",
               R"({"version": "999.0", "build": 7, "setup": "NuvClinic-Setup-999.exe"})");
    ASSERT_TRUE(open());
    // An `EXPECT`, so that a missing offer still reaches the next line, which puts the former
    // configuration back. The count is asserted only after that, before the offer is read.
    EXPECT_TRUE(waitUntil([&] { return offers.size() == 1; }));
    QSslConfiguration::setDefaultConfiguration(kept);
    ASSERT_EQ(offers.size(), 1);
    // The version from the file followed by its build number in brackets.
    EXPECT_EQ(offers[0].offered, "999.0 (7)");
    EXPECT_TRUE(page()->versionLine().startsWith("Ver:"));
    EXPECT_TRUE(page()->versionLine().contains("  ·  " + QSysInfo::prettyProductName()));
    EXPECT_FALSE(page()->versionLine().contains("Windows"));
    EXPECT_EQ(textOf("login-version"), page()->versionLine());
}

TEST_F(LoginPageTest, ConnectivityChangesReloadOrMarkOffline) {
    ASSERT_TRUE(open());
    const int asked = server.count("MedAccount/Stores");
    // Told of the loss directly, while the server still answers: the badge follows the report
    // without asking the server.
    page()->connectivityChanged(false);
    EXPECT_EQ(page()->online(), std::optional<bool>(false));
    page()->connectivityChanged(false);  // a repeat is ignored
    // Coming back online loads the list again, once. The repeated `true` further down must not add
    // a second request.
    page()->connectivityChanged(true);
    ASSERT_TRUE(waitUntil([&] { return server.count("MedAccount/Stores") == asked + 1; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(page()->online(), std::optional<bool>(true));
    page()->connectivityChanged(true);
    QApplication::processEvents();
    EXPECT_EQ(server.count("MedAccount/Stores"), asked + 1);
}

TEST_F(LoginPageTest, AnErrorItWasOpenedWithOffersTheRepair) {
    const auto failure = std::make_exception_ptr(SqliteError(26, "file is not a database"));
    // Opened without `open()`, because the repair dialog comes up during the start. The end of the
    // start is waited for below, once the dialog is closed.
    nav->replaceAll(new LoginPage(L::t("rep.cant"), false, failure));
    QDialog* repair = dialog("repair-dialog");
    ASSERT_NE(repair, nullptr);
    // The repair names the failure that brought the user here.
    pressIn(repair, "repair-details");
    auto* details = repair->findChild<KitText*>("repair-details-text");
    if (details) EXPECT_TRUE(details->text().contains("not a database"));
    png("login-repair");
    pressIn(repair, "repair-close");
    ASSERT_TRUE(waitUntil([&] { return page()->appeared() && !page()->busy(); }));
    // Closing the repair leaves the message the page was opened with.
    EXPECT_EQ(error(), L::t("rep.cant"));

    // The repair button (with remembered accounts) opens it without an error.
    run(Accounts::put(cred("omar", "pw-omar")));
    ASSERT_TRUE(open());
    // A short limit, since no dialog is expected and the whole wait is spent each time.
    EXPECT_EQ(dialog("repair-dialog", 200), nullptr);
    ASSERT_TRUE(press("login-repair"));
    repair = dialog("repair-dialog");
    ASSERT_NE(repair, nullptr);
    pressIn(repair, "repair-close");
}

TEST_F(LoginPageTest, ADatabaseFaultDuringSignInOffersTheRepair) {
    signedInOnceAsOmar();
    // Omar's database is open; its key-value table no longer reads.
    auto db = run(LocalStore::db());
    // The table gives way to a view of the same name that calls an unknown function. SQLite
    // accepts such a view when it is made and fails only when it is read, so the database opens
    // and then breaks during the sign-in.
    run(db->exec("ALTER TABLE KvRow RENAME TO KeptRow"));
    run(db->exec("CREATE VIEW KvRow AS SELECT * FROM KeptRow WHERE no_such_function(1)"));
    // With the server gone the sign-in has to rely on the local data, which is where the fault
    // lies.
    serverDown();
    ASSERT_TRUE(open());
    type("login-user", "omar");
    type("login-pass", "pw-omar");
    ASSERT_TRUE(press("login-offline"));
    QDialog* repair = dialog("repair-dialog");
    ASSERT_NE(repair, nullptr);
    ASSERT_TRUE(idle());
    EXPECT_EQ(error(), L::t("rep.cant"));
    // A session half opened before the fault must not stay behind.
    EXPECT_FALSE(AppSession::hasSession());
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The fault is also logged under its own name, so it can be told from a wrong password or a
    // lost connection.
    EXPECT_TRUE(log.readAll().contains("] Login.LocalData: "));
    pressIn(repair, "repair-close");
}

TEST_F(LoginPageTest, SwitchUsersOpensTheAccountsAboveThePage) {
    run(Accounts::put(cred("omar", "pw-omar")));
    ASSERT_TRUE(open());
    ASSERT_TRUE(press("login-switch"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AccountSwitchPage*>(nav->top()) != nullptr; }));
    // Opened by this button the page does not show all accounts, whereas the back button tested
    // below asks for them.
    EXPECT_FALSE(qobject_cast<AccountSwitchPage*>(nav->top())->showAll());
    // The sign-in page stays underneath, so going back returns to it.
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(LoginPageTest, BackGoesWhereTheUserCameFrom) {
    struct Case {
        const char* name;
        bool fromSwitch;
        bool credential;
        bool accounts;
        const char* target;
    };
    // Nothing remembered comes first: a start page opened by a later case signs in and notes its
    // account in the background, which could outlast the clearing of the next case.
    const QList<Case> cases{
        {"nothing remembered", false, false, false, "welcome-page"},
        {"from the switch, an account current", true, true, true, "start-page"},
        {"accounts remembered", false, true, true, "sw-page"},
        {"from the switch, none current", true, false, true, "sw-page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one data folder, so what the case before remembered is removed first.
        run(Creds::clear());
        for (const SavedCred& a : accounts()) run(Accounts::remove(a.scope()));
        // The current account and the remembered ones are stored separately. Omar is the first and
        // Lina the second, so a case can have either without the other.
        if (c.credential) run(Creds::save(cred("omar", "pw-omar")));
        if (c.accounts) run(Accounts::put(cred("lina", "pw-lina")));
        // Only a page reached from the switch with an account still current goes back into that
        // account. Otherwise remembered accounts lead to their list, and with none the welcome
        // page follows.
        ASSERT_TRUE(open({}, c.fromSwitch));
        ASSERT_TRUE(press("login-back"));
        if (QLatin1String(c.target) == QLatin1String("start-page")) {
            ASSERT_TRUE(startPageOpened());
            // Its routing signs the account in and notes it in the background: it ends here, not
            // in the middle of the next case's clearing.
            ASSERT_TRUE(waitUntil([&] { return nav->top()->objectName() == "routed-main"; }, 15000))
                << nav->top()->objectName().toStdString();
        } else
            ASSERT_TRUE(waitUntil([&] { return nav->top()->objectName() == c.target; }))
                << nav->top()->objectName().toStdString();
        // The target replaces the sign-in page instead of lying above it.
        EXPECT_EQ(nav->depth(), 1);
        if (auto* sw = qobject_cast<AccountSwitchPage*>(nav->top())) EXPECT_TRUE(sw->showAll());
    }
}

TEST_F(LoginPageTest, TheLanguageButtonSwitchesTheTextsAndDirection) {
    ASSERT_TRUE(open());
    EXPECT_EQ(find<Btn>("login-lang")->label(), "English");
    ASSERT_TRUE(press("login-lang"));
    QDialog* sheet = dialog("actionSheet");
    ASSERT_NE(sheet, nullptr);
    // The first entry of the sheet is Arabic, as the wait below confirms.
    pressIn(sheet, "sheet-item-0");
    ASSERT_TRUE(waitUntil([] { return L::lang() == "ar"; }));
    // The language changes before the page has redrawn its texts, so the label is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return find<Btn>("login-btn")->label() == L::t("login.btn"); }));
    EXPECT_EQ(find<Btn>("login-lang")->label(), QString::fromUtf8("العربية"));
    EXPECT_EQ(find<Btn>("login-back")->label(), L::t("login.backWelcome"));
}

TEST_F(LoginPageTest, ClosingWaitsForTheSyncAndClosesTheDatabase) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(press("login-close"));
    QDialog* asking = dialog("confirm");
    ASSERT_NE(asking, nullptr);
    // Answering no must leave the application running, so nothing is noted in `ends`.
    pressIn(asking, "confirm-no");
    QApplication::processEvents();
    EXPECT_TRUE(ends.isEmpty());

    // A sign-in elsewhere left a sync running when the user asks to close.
    server.inject("Med/Changes", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(1200), 1});
    // Signed in directly and not through the page, so the sign-in page stays on top and its close
    // button can still be pressed.
    const SignInResult r = run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    ASSERT_TRUE(waitUntil([] { return SyncService::syncing(); }));
    ASSERT_TRUE(LocalStore::current());
    ASSERT_TRUE(press("login-close"));
    asking = dialog("confirm");
    ASSERT_NE(asking, nullptr);
    pressIn(asking, "confirm-yes");
    ASSERT_TRUE(waitUntil([&] { return !ends.isEmpty(); }, 20000));
    // At the end: no sync running, no database open.
    EXPECT_EQ(ends, QStringList({"0 0"}));
}

TEST_F(LoginPageTest, RendersRightToLeft) {
    useLang("ar");
    window->setLayoutDirection(Qt::RightToLeft);
    // The account is remembered before the page opens, so the picture includes the offline, switch
    // and repair buttons.
    signedInOnceAsOmar();
    ASSERT_TRUE(open());
    ASSERT_TRUE(press("login-conn"));
    png("login-remembered");
    // In Arabic the back button starts at the right and the close button ends at the left.
    EXPECT_GT(find("login-back")->mapTo(window, QPoint()).x(),
              find("login-close")->mapTo(window, QPoint()).x());
    // The page is opened anew with the server gone, to show the saved clinic and its message from
    // right to left too.
    serverDown();
    ASSERT_TRUE(open());
    png("login-server-down");
    EXPECT_EQ(error(), L::t("login.serverDownSaved"));
}

}  // namespace
