// The welcome page driven by its controls: registration choices above it, sign-in and the demo in
// its place, the language choice and the version line.
#include "ui/pages/welcome_page.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "core/env/prefs.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "session/demo/demo.h"
#include "session/session_fixture.h"
#include "sync/catalogues/pic_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/start_routes.h"
#include "ui/quick/quick_mode.h"
#include "ui/tap.h"

using testing_support::run;

namespace {

class WelcomeTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The pictures, quick mode and language are reached through static calls and so outlast a
        // test. They are put back here as well as in TearDown, so that a test does not depend on
        // which one ran before it.
        PicStore::_reset();
        QuickMode::_reset();
        L::setQuick(false);
        page_shots::useLanguage("en");
        StartRoutes routes;
        routes.main = [this] { return opened("main"); };
        // Keeps what the page hands over, so a test can check the message and the error as well as
        // the destination.
        routes.login = [this](QString message, std::exception_ptr error) {
            loginMessage = message;
            loginError = error;
            return opened("login");
        };
        routes.registration = [this](int kind) { return opened("register-" + QString::number(kind)); };
        start_routes::replace(routes);
        nav.resize(440, 900);
        nav.show();
        nav.replaceAll(new WelcomePage());
    }
    void TearDown() override {
        nav.replaceAll(new QWidget);
        start_routes::replace(std::nullopt);
        // The demo test ends with the demo still on; the tests after it need it left.
        run(Demo::leave());
        QuickMode::_reset();
        L::setQuick(false);
        PicStore::_reset();
        page_shots::useLanguage("en");
        SessionTest::TearDown();
    }
    QWidget* opened(const QString& name) {
        log << name;
        auto* w = new QWidget;
        w->setObjectName(name + "-stand");
        return w;
    }
    WelcomePage* welcome() const { return qobject_cast<WelcomePage*>(nav.widget(0)); }
    QWidget* control(const char* key) const {
        QWidget* w = welcome()->findChild<QWidget*>(key);
        EXPECT_NE(w, nullptr) << key;
        return w;
    }
    // The sheet is a window of its own, so it is looked for among the top-level widgets and not
    // under the page. The visibility check passes over one already closed but not yet destroyed.
    // The result is null when none turned up.
    static QDialog* openSheet() {
        QDialog* found = nullptr;
        testing_support::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "actionSheet" && w->isVisible()) found = qobject_cast<QDialog*>(w);
            return found != nullptr;
        });
        return found;
    }

    Nav nav;
    QStringList log;
    // Differs from the empty message that sign-in passes, so a route that never ran cannot look
    // like one that got no message.
    QString loginMessage = "unset";
    std::exception_ptr loginError;
};

}  // namespace

TEST_F(WelcomeTest, TheRegistrationChoicesOpenAboveTheWelcomePage) {
    struct Case {
        const char* key;
        const char* opens;
    };
    // The rounds share one page: each ends by popping back to it, so the next again starts at
    // depth 1 and expects 2 after its tap.
    for (const Case& c : {Case{"wel.doctor", "register-1"}, Case{"wel.clinic", "register-2"},
                          Case{"wel.join", "register-3"}}) {
        SCOPED_TRACE(c.key);
        log.clear();
        tap(control(c.key));
        EXPECT_EQ(log, QStringList({c.opens}));
        ASSERT_EQ(nav.depth(), 2);
        EXPECT_EQ(nav.top()->objectName(), QString(c.opens) + "-stand");
        nav.pop();
        EXPECT_EQ(nav.top(), welcome()) << "backing out returns to the welcome page";
    }
}

TEST_F(WelcomeTest, SigningInReplacesTheWholeStack) {
    tap(control("wel.signIn"));
    EXPECT_EQ(log, QStringList({"login"}));
    EXPECT_EQ(loginMessage, "");
    EXPECT_FALSE(loginError);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top()->objectName(), "login-stand");
}

TEST_F(WelcomeTest, TheDemoOpensTheSampleClinicInQuickModeOnTheMainPage) {
    tap(control("wel.demo"));
    tap(control("wel.demo"));  // a second tap while it opens starts nothing more
    ASSERT_TRUE(
        testing_support::waitUntil([this] { return nav.top()->objectName() == "main-stand"; }, 10000));
    // Two taps, yet a single entry: the second did not open the main page again.
    EXPECT_EQ(log, QStringList({"main"}));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(AppSession::demo());
    EXPECT_TRUE(run(Demo::isOn()));
    const std::optional<OJson> quick = run(LocalStore::getJson("ui.quick"));
    ASSERT_TRUE(quick);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(quick->dump(), R"({"on":true,"print":true,"pay":false,"v":17})");
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::on());
    EXPECT_FALSE(QuickMode::wasQuick());
    // The inner run waits for the database, the outer one for the count.
    EXPECT_EQ(run(run(LocalStore::db())->scalarInt("SELECT COUNT(*) FROM MedPatient")), 6);
}

TEST_F(WelcomeTest, ALanguageIsSavedAndReadOnlyWhenItChanges) {
    // A marker the language choice would overwrite if it saved again.
    run(run(Prefs::instance())->setString("AppLang", "EN"));
    struct Case {
        const char* item;  // null: the sheet is dismissed
        const char* lang;
        bool rebuilt;
        const char* label;
    };
    // The order of the rows matters, since each starts in the language the one before left. SetUp
    // gives English, so the first two change nothing; the third goes from English to French, the
    // fourth from French to Arabic.
    for (const Case& c :
         {Case{nullptr, "en", false, "English"}, Case{"sheet-item-1", "en", false, "English"},
          Case{"sheet-item-2", "fr", true, "Français"}, Case{"sheet-item-0", "ar", true, "العربية"}}) {
        SCOPED_TRACE(c.item ? c.item : "dismissed");
        // Kept only to compare addresses: after a rebuild the old content may already be deleted,
        // so it must not be used.
        QWidget* before = welcome()->content();
        tap(control("wel-lang"));
        QDialog* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->findChildren<QWidget*>(QRegularExpression("^sheet-item-\\d$")).size(), 3);
        if (c.item)
            tap(sheet->findChild<QWidget*>(c.item));
        else
            sheet->reject();
        // The outcome of the wait is not checked here; the expectations below tell whether the
        // language or the rebuild was wrong.
        testing_support::waitUntil(
            [&] { return L::lang() == c.lang && (welcome()->content() != before) == c.rebuilt; }, 2000);
        EXPECT_EQ(L::lang(), c.lang);
        EXPECT_EQ(welcome()->content() != before, c.rebuilt);
        EXPECT_EQ(welcome()->findChild<Btn*>("wel-lang")->label(), QString::fromUtf8(c.label));
        if (!c.rebuilt) EXPECT_EQ(run(Prefs::instance())->getString("AppLang"), std::optional<QString>("EN"));
    }
    EXPECT_EQ(welcome()->findChild<CoatCard*>("wel.demo")->accessibleName(), L::t("wel.demo"));
}

TEST_F(WelcomeTest, TheVersionLineShowsTwoPartsOfTheVersionAndTheBuild) {
    struct Case {
        const char* version;
        const char* build;
        const char* line;
    };
    // Only the first two parts are kept, so 2.3.7 with build 41 gives "Ver:2.3 (41)". A version
    // with no second part, such as 5, is shown alone and its build is dropped.
    for (const Case& c : {Case{"2.3.7", "41", "Ver:2.3 (41)"}, Case{"2.4.1", "57", "Ver:2.4 (57)"},
                          Case{"3.0", "8", "Ver:3.0 (8)"}, Case{"5", "9", "Ver:5"}})
        EXPECT_EQ(WelcomePage::versionLine(c.version, c.build), c.line) << c.version;
    const auto* line = welcome()->findChild<KitText*>("wel-version");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().startsWith("Ver:"));
}

TEST_F(WelcomeTest, PicturesInArabicAndEnglish) {
    for (const char* lang : {"ar", "en", "fr"}) {
        // The language is set before the page is made, so the page is laid out in it from the
        // start.
        page_shots::useLanguage(lang);
        nav.replaceAll(new WelcomePage());
        // The language button sits at the end edge: left in Arabic, right otherwise.
        QWidget* button = control("wel-lang");
        const QPoint at = button->mapTo(welcome(), QPoint(0, 0));
        if (L::isRtl())
            EXPECT_LT(at.x(), welcome()->width() / 2);
        else
            EXPECT_GT(at.x(), welcome()->width() / 2);
        page_shots::save(&nav, "welcome");
    }
}
