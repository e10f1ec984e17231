// The start routing against the clinic server stand-in: each state of the device leads to one page,
// opened through recording routes in place of the pages built elsewhere.
#include "ui/pages/start_page.h"

#include <gtest/gtest.h>
#include <QDir>
#include <mutex>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/db/sqlite_error.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/kit_text.h"
#include "session/demo/demo.h"
#include "session/session_fixture.h"
#include "sync/catalogues/pic_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/start_routes.h"
#include "ui/quick/quick_mode.h"

using testing_support::run;

namespace {

// What the routing opened and asked, in order.
struct RouteLog {
    QStringList opened;
    QString loginMessage;
    std::exception_ptr loginError;
    // Read at the moment the login route is called, while the start page is still on top.
    QString statusAtLogin;
    bool showAll = false;
    int pinAsks = 0;
    int pinSets = 0;
    QStringList steps;  // pins and pages in the order they came
};

// Gives a new widget on each call. It is not a StartPage, which is how route() notices that the
// routing has moved on.
QWidget* routeStand(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name + QStringLiteral("-stand"));
    return w;
}

class StartRouting : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        PicStore::_reset();
        QuickMode::_reset();
        // The lock is shared with answer(), so a request handled on another thread cannot read the
        // reply while a test is replacing it.
        server.handle("MedAccount/Status", [this](const ClinicRequest&) {
            std::lock_guard guard(lock);
            return ClinicReply::json(status);
        });
        StartRoutes routes;
        routes.main = [this] { return opened("main"); };
        routes.welcome = [this] { return opened("welcome"); };
        routes.accountSwitch = [this](bool showAll) {
            log.showAll = showAll;
            return opened("switch");
        };
        routes.login = [this](QString message, std::exception_ptr error) {
            log.loginMessage = message;
            log.loginError = error;
            // The next page is still being made here, so the navigator's top can still be the
            // start page and its status can be read.
            if (auto* start = qobject_cast<StartPage*>(nav.top())) log.statusAtLogin = start->status();
            return opened("login");
        };
        routes.registration = [this](int kind) { return opened("register-" + QString::number(kind)); };
        // Both PIN routes finish at once without a question, so the routing goes on as if the PIN
        // had been accepted. They add to steps but not to opened, which holds pages alone.
        routes.requirePin = [this]() -> QCoro::Task<> {
            ++log.pinAsks;
            log.steps << "requirePin";
            co_return;
        };
        routes.ensurePin = [this]() -> QCoro::Task<> {
            ++log.pinSets;
            log.steps << "ensurePin";
            co_return;
        };
        // The routes are shared by the whole program and have to be in place before a StartPage is
        // made. The lambdas hold this fixture, so TearDown must take them out again.
        start_routes::replace(routes);
        nav.resize(420, 700);
        nav.show();
    }
    void TearDown() override {
        // The order matters: any start page leaves the navigator first, then the recording routes
        // go, then the saved state is cleared. The base class comes last because the steps before
        // it still use what it set up.
        nav.replaceAll(new QWidget);
        start_routes::replace(std::nullopt);
        run(Demo::leave());
        run(Onboard::clear());
        QuickMode::_reset();
        PicStore::_reset();
        SessionTest::TearDown();
    }
    QWidget* opened(const QString& name) {
        log.opened << name;
        log.steps << name;
        return routeStand(name);
    }
    // Opens a start page and waits until it has given way to the next page.
    void route() {
        // The wait ends when the top page is no longer a StartPage. A failed ASSERT leaves this
        // helper but not the test that called it.
        nav.replaceAll(new StartPage());
        ASSERT_TRUE(
            testing_support::waitUntil([this] { return !qobject_cast<StartPage*>(nav.top()); }, 20000));
        EXPECT_EQ(nav.depth(), 1) << "the chosen page is the only one";
    }
    void answer(const char* reply) {
        std::lock_guard guard(lock);
        status = OJson::parse(reply);
    }
    // The records differ in their state alone: the tests use 1 for pending, 2 for approved and 3
    // for rejected.
    static OnboardState record(int state) {
        OnboardState r = OnboardState::create();
        r.regId = 41;
        r.token = "reg-token-41";
        r.kind = 1;
        r.state = state;
        r.slug = "clinic-a";
        r.userName = "omar";
        r.fullName = "Omar Haddad";
        return r;
    }
    static bool logged(const QString& text) {
        // Entries may still be on their way to the log, so reading its end without this wait could
        // miss the one looked for.
        Crash::waitForWrites();
        return run(Crash::tail()).join('\n').contains(text);
    }

    Nav nav;
    RouteLog log;
    std::mutex lock;
    OJson status = OJson::parse(R"({"ok": true, "state": 1, "note": ""})");
};

}  // namespace

// All cases share one fixture. Each prepares the device, routes once, compares the steps and
// checks the result, and the end of the loop wipes what was saved. A case that saves something new
// needs its clean-up there too.
TEST_F(StartRouting, EachStateOfTheDeviceOpensItsPage) {
    struct Case {
        const char* what;
        std::function<void()> given;
        QStringList steps;
        std::function<void()> then;
    };
    const QList<Case> cases{
        {"nothing saved", [] {}, {"welcome"}, [] {}},
        {"the demo is on",
         [] { run(run(Prefs::instance())->setBool("tm-demo", true)); },
         {"main"},
         [] {
             EXPECT_TRUE(AppSession::demo());
             EXPECT_TRUE(LocalStore::demo());
             EXPECT_EQ(AppSession::scope(), "demo:demo");
         }},
        {"a session is already open",
         [this] {
             signedInOnceAsOmar();
             ASSERT_EQ(run(SignIn::offline(*saved(), false)).outcome, SignInOutcome::ok);
         },
         {"ensurePin", "main"},
         [] { EXPECT_EQ(AppSession::userName(), "omar"); }},
        {"two remembered accounts, none current",
         [this] {
             signedInOnceAsOmar();
             ASSERT_EQ(run(SignIn::online(cred("lina", "pw-lina"))).outcome, SignInOutcome::ok);
             settleAfterLogin();
             AppSession::clear();
             // Clearing the session and the current credentials leaves both accounts remembered
             // but neither chosen, which leads to the switch page with all accounts shown.
             run(Creds::clear());
             ASSERT_EQ(accounts().size(), 2);
         },
         {"switch"},
         [this] {
             EXPECT_TRUE(log.showAll);
             EXPECT_FALSE(AppSession::hasSession());
         }},
        {"a pending registration",
         [] { run(Onboard::save(record(1))); },
         {"main"},
         [this] {
             EXPECT_TRUE(AppSession::pendingReg());
             EXPECT_TRUE(testing_support::waitUntil([this] {
                 return server.count("MedAccount/Status") >= 1;
             })) << "the approval check runs in the background";
         }},
        {"a rejected registration",
         [this] {
             // The server's answer and the saved record both say 3, so a background check does not
             // contradict the state under test.
             answer(R"({"ok": true, "state": 3, "note": "licence unreadable"})");
             run(Onboard::save(record(3)));
         },
         {"main"},
         [] { EXPECT_TRUE(AppSession::pendingReg()); }},
        {"a snapshot that allows offline work",
         [this] {
             signedInOnceAsOmar();
             // Preparing the account involves a sign-in as well. Clearing the log lets the count
             // below speak for the check that follows the routing.
             clearLog();
         },
         {"ensurePin", "main"},
         [this] {
             EXPECT_EQ(AppSession::userName(), "omar");
             EXPECT_TRUE(
                 testing_support::waitUntil([this] { return server.count("MedAccount/Login") >= 1; }, 20000))
                 << "the online check follows in the background";
             run(SyncService::waitIdle());
         }},
        {"an online-only account without the server",
         [this] {
             server.addUser("clinic-a", "wafa", "pw-wafa", "Wafa", false, 1);
             ASSERT_EQ(run(SignIn::online(cred("wafa", "pw-wafa"))).outcome, SignInOutcome::ok);
             settleAfterLogin();
             AppSession::clear();
             // The sign-in above needs the server, so it goes down only afterwards. Nothing in the
             // loop brings it up again, so this case has to stay last.
             serverDown();
         },
         {"login"},
         [this] {
             EXPECT_EQ(log.loginMessage, L::t("login.onlineOnly"));
             EXPECT_FALSE(log.loginError);
             EXPECT_EQ(log.statusAtLogin, "start.signingIn");
             EXPECT_FALSE(AppSession::hasSession());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log = RouteLog();
        c.given();
        // An ASSERT that fails inside a lambda ends just that lambda, so the test has to stop here
        // itself.
        if (HasFatalFailure()) return;
        route();
        EXPECT_EQ(log.steps, c.steps);
        c.then();
        // The next case starts from a device without anything saved, once the background work is done.
        EXPECT_TRUE(testing_support::waitUntil([] { return !Onboard::checking(); }, 20000));
        // Background work must be finished before the wiping below, or a late write could put
        // saved data back for the next case.
        run(SyncService::waitIdle());
        run(Demo::leave());
        run(Onboard::clear());
        run(Creds::clear());
        for (const SavedCred& a : accounts()) run(Accounts::remove(a.scope()));
        AppSession::clear();
        AppSession::setScope("");
        run(LocalStore::useOwner(""));
        // The rejected case changed the server's answer, so it goes back to the pending one.
        answer(R"({"ok": true, "state": 1, "note": ""})");
    }
}

TEST_F(StartRouting, TheSavedAccountsPinIsAskedFirstUnlessTheLockIsOpen) {
    signedInOnceAsOmar();
    run(PinLock::set("2468", saved()));
    // With a PIN set and the lock closed, the PIN is asked before anything else. ensurePin follows
    // in both halves of this test.
    PinLock::setUnlocked(false);
    route();
    EXPECT_EQ(log.steps, QStringList({"requirePin", "ensurePin", "main"}));
    run(SyncService::waitIdle());

    // Without this the second run would find an open session, which leads to the same two steps
    // and would prove nothing about the lock.
    AppSession::clear();
    PinLock::setUnlocked(true);
    log = RouteLog();
    route();
    EXPECT_EQ(log.steps, QStringList({"ensurePin", "main"}));
    run(SyncService::waitIdle());
}

TEST_F(StartRouting, AnApprovedRegistrationWhoseCheckFailsWorksInAPendingSession) {
    // The server still answers 1 while the saved record says 2. The expected result is the main
    // page in a pending session, with the failure left in the log.
    answer(R"({"ok": true, "state": 1, "note": ""})");
    run(Onboard::save(record(2)));
    route();
    EXPECT_EQ(log.steps, QStringList({"main"})) << "no PIN question on this path";
    EXPECT_TRUE(AppSession::pendingReg());
    EXPECT_TRUE(logged("Start.ApprovedSignIn"));
}

TEST_F(StartRouting, ADatabaseFailureOpensTheSignInPageWithTheRepairOffer) {
    signedInOnceAsOmar();
    // The database is closed first so that its files can be removed and a folder can take the same
    // path. The empty suffix in the list below stands for the main file, the others for its
    // companions.
    run(LocalStore::close());
    const QString path = file(LocalStore::ownerFile("clinic-a:omar"));
    for (const QString& suffix : QStringList{""} + LocalStore::companions()) QFile::remove(path + suffix);
    ASSERT_TRUE(QDir().mkpath(path)) << "a folder where the database should be cannot be opened";
    route();
    EXPECT_EQ(log.opened, QStringList({"login"}));
    EXPECT_EQ(log.loginMessage, L::t("rep.cant"));
    // Rethrowing a null exception pointer is undefined, so the test must stop here if no error was
    // passed on.
    ASSERT_TRUE(log.loginError);
    EXPECT_TRUE(StartPage::engineFailure(log.loginError));
    EXPECT_THROW(std::rethrow_exception(log.loginError), SqliteError);
    EXPECT_TRUE(logged("StartPage.Route"));
    // Removing a file would not remove this folder, so it is taken away as a directory to free the
    // path.
    QDir(path).removeRecursively();
}

TEST_F(StartRouting, AnyOtherFailureOpensTheWelcomePage) {
    StartRoutes routes = start_routes::current();
    // The other routes keep recording. The demo set below leads to the main page, whose empty
    // route then fails. That is no database failure, so the welcome page opens and not the sign-in
    // page.
    routes.main = nullptr;  // the main page cannot be opened
    start_routes::replace(routes);
    run(run(Prefs::instance())->setBool("tm-demo", true));
    route();
    EXPECT_EQ(log.opened, QStringList({"welcome"}));
    EXPECT_TRUE(logged("no route to the main page"));
}

TEST_F(StartRouting, EngineFailuresAreFoundAlsoInsideAWorkersFailure) {
    // throw_with_nested runs while the SqliteError is being handled, so the runtime_error carries
    // it inside. The pointer returned is to the outer error, and engineFailure has to look within
    // it to find the cause.
    const auto wrapped = [] {
        try {
            throw SqliteError(26, "file is not a database");
        } catch (...) {
            try {
                std::throw_with_nested(std::runtime_error("database worker failed"));
            } catch (...) {
                return std::current_exception();
            }
        }
        // Not reached, since the block above leaves by its inner return.
        return std::exception_ptr();
    };
    struct Case {
        const char* what;
        std::exception_ptr error;
        bool engine;
    };
    const Case cases[] = {
        {"engine", std::make_exception_ptr(SqliteError(11, "malformed")), true},
        {"wrapped engine", wrapped(), true},
        {"other", std::make_exception_ptr(std::runtime_error("no")), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(StartPage::engineFailure(c.error), c.engine) << c.what;
}

TEST_F(StartRouting, APageThatIsGoneOpensNothing) {
    auto* start = new StartPage();
    nav.replaceAll(start);
    nav.replaceAll(new QWidget);  // the start page is closed before its first frame has passed
    QCoreApplication::processEvents();
    // The condition is never true, so this simply keeps waiting for the full time and gives a late
    // routing its chance to open something.
    testing_support::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(log.opened.isEmpty());
}

TEST_F(StartRouting, PicturesInArabicAndEnglish) {
    for (const char* lang : {"ar", "en"}) {
        page_shots::useLanguage(lang);
        // On no navigator: the page decides, but nothing replaces it.
        StartPage page;
        page.resize(420, 600);
        page.show();
        testing_support::waitUntil([] { return false; }, 150);
        const auto* name = page.findChild<KitText*>("start-name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "NUV Clinic");
        auto* ring = page.findChild<BusyRing*>();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->size(), QSize(28, 28));
        // The ring is checked while the page is shown and again after hide(), because its turning
        // has to follow the page's visibility.
        EXPECT_TRUE(ring->_turning());
        page_shots::save(&page, "start");
        page.hide();
        EXPECT_FALSE(ring->_turning()) << "a page left behind turns nothing";
    }
    page_shots::useLanguage("en");
}
