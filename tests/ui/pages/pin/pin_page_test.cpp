// The PIN page driven by its keys: choosing and confirming a PIN, wrong PINs counting down to the
// password, one page at a time, no way back from a required PIN, and the check of another account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "core/env/clock.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "ui/event_loop.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/pin/pin_keypad.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/sign_in/entry_fixture.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

// A test starts an entry point of the page without waiting, waits until the page shows a mode,
// presses its keys as a user would, and then looks at done to see whether the entry point has
// returned. The waiting helpers keep the event loop running, which the coroutines need in order to
// go on.
class PinPageTest : public EntryScreenTest {
  protected:
    // One plain screen at the bottom makes the depth 1 whenever no PIN page is open, and the tests
    // count on that number.
    void SetUp() override {
        EntryScreenTest::SetUp();
        nav->replaceAll(new QWidget);  // the screen the PIN page is shown over
    }
    // The answer is null once the PIN page has closed or another page covers it, so code that runs
    // while it may close has to check first.
    PinPage* page() const { return qobject_cast<PinPage*>(nav->top()); }
    // Starts an entry point without waiting; `done` is set once it completes.
    void start(QCoro::Task<> task) {
        // A new flag is made for each start, so a task left over from an earlier start can set its
        // own flag but not this one.
        done = std::make_shared<bool>(false);
        // The task and the flag are handed over as parameters, which the coroutine keeps in its
        // own frame. Captures would belong to the temporary lambda and be gone after the first
        // suspension.
        Uncaught::spawn([](QCoro::Task<> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
            co_await t;
            *d = true;
        }(std::move(task), done));
    }
    // Waits for the PIN page to show the mode with its start finished.
    bool showsMode(PinMode mode) {
        // The page is asked for anew on each check, because it may not be on the stack yet. The
        // right mode alone is not enough: the page must also have finished its start and be
        // visible before keys are pressed.
        return waitUntil(
            [&] { return page() && page()->started() && page()->mode() == mode && page()->isVisible(); });
    }
    // A key that cannot be pressed ends this helper and not the calling test, since a gtest
    // assertion returns from the function it stands in.
    void keys(const QString& digits) {
        for (QChar d : digits) ASSERT_TRUE(press(QStringLiteral("pin-") + d));
    }
    // Types the digits on the keypad and presses ok, then waits for the submission to end.
    void submitPin(const QString& digits) {
        keys(digits);
        const QString before = page() ? page()->message() : QString();
        ASSERT_TRUE(press("pin-ok"));
        settle();
    }
    // A submission ends when the field was emptied again or the page closed.
    void settle() {
        // The page may close while the submission runs, and a null page then counts as finished.
        // Otherwise both fields must be empty, as either one may have been submitted.
        waitUntil([&] {
            PinPage* p = page();
            if (!p) return true;
            auto* field = p->findChild<ShadeBox*>("pin-field");
            auto* pass = p->findChild<ShadeBox*>("pin-password");
            return field->text().isEmpty() && pass->text().isEmpty();
        });
        // The condition is never true, so this runs the event loop for the full 60 ms and lets
        // what follows the emptied field happen before the test looks.
        waitUntil([] { return false; }, 60);
    }
    // The PIN page must be on top when this is called; it does not check for null.
    QString pinText() const { return page()->findChild<ShadeBox*>("pin-field")->text(); }
    void saveCurrent(const SavedCred& c) { run(Creds::save(c)); }

    // The flag exists from the beginning, so a test may read it before it has started anything.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

// The account is saved without a PIN, so ensureSet has to ask for one. The test goes through a PIN
// that is too short, a confirmation that differs and a matching pair, and the entry point returns
// after the last.
TEST_F(PinPageTest, AFirstPinIsChosenConfirmedAndOpensTheLock) {
    saveCurrent(cred("omar", "pw-omar"));
    start(PinPage::ensureSet());
    ASSERT_TRUE(showsMode(PinMode::set));
    EXPECT_EQ(page()->texts().first, L::t("pin.setTitle"));
    // Choosing a PIN is required here, so there is no way out of the page and nothing to have
    // forgotten.
    EXPECT_FALSE(visible("pin-forgot"));
    EXPECT_FALSE(visible("pin-leave"));
    EXPECT_FALSE(visible("pin-switch"));
    png("pin-set");

    // Too short: the rule, still choosing, the field empty again.
    submitPin("123");
    EXPECT_EQ(page()->mode(), PinMode::set);
    EXPECT_EQ(page()->message(), L::t("pin.rule"));
    EXPECT_EQ(pinText(), "");

    // A confirmation that differs starts the choice again.
    submitPin("1234");
    // The mode must have changed before the next PIN is typed, or "4321" would be taken as a new
    // choice instead of a confirmation.
    ASSERT_EQ(page()->mode(), PinMode::confirm);
    EXPECT_EQ(page()->texts().first, L::t("pin.confirmTitle"));
    submitPin("4321");
    EXPECT_EQ(page()->mode(), PinMode::set);
    EXPECT_EQ(page()->message(), L::t("pin.mismatch"));

    // The mismatch threw the first choice away, so the PIN has to be typed twice again; one more
    // entry would just lead back to the confirmation.
    submitPin("1234");
    submitPin("1234");
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(PinPage::presenting());
    // A chosen PIN is stored and opens the lock in the same step, so the user is not asked at once
    // for what was just typed.
    EXPECT_TRUE(run(PinLock::hasPin()));
    EXPECT_TRUE(PinLock::unlocked());
    EXPECT_TRUE(run(PinLock::verify("1234")));
}

// The whole way back from a forgotten PIN: five wrong tries lead to the password, the right
// password leads to a new PIN, and that PIN replaces the old one and clears the failures.
TEST_F(PinPageTest, WrongPinsCountDownToThePasswordThenANewPin) {
    const SavedCred omar = remember("omar", "pw-omar", "2468");
    saveCurrent(omar);
    // The lock is closed explicitly, because require shows nothing while it is open.
    PinLock::setUnlocked(false);
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    EXPECT_TRUE(page()->offersSwitch());
    EXPECT_TRUE(visible("pin-forgot"));
    EXPECT_TRUE(visible("pin-switch"));
    EXPECT_EQ(page()->texts().second, omar.shown());
    png("pin-verify");

    // Four wrong tries leave 4, 3, 2 and 1 of five. Both the page's message and the label on
    // screen are compared, so a label that was not refreshed is noticed.
    for (int tries = 1; tries <= 4; ++tries) {
        SCOPED_TRACE(tries);
        submitPin("1111");
        ASSERT_EQ(page()->mode(), PinMode::verify);
        EXPECT_EQ(page()->message(), L::n("pin.wrong", 5 - tries));
        EXPECT_EQ(textOf("pin-message"), L::n("pin.wrong", 5 - tries));
    }
    submitPin("1111");
    ASSERT_EQ(page()->mode(), PinMode::password);
    // The page remembers why it came to the password: after too many tries it gives that as the
    // reason, which the forgotten PIN does not.
    EXPECT_TRUE(page()->tooMany());
    EXPECT_EQ(page()->texts().second, L::t("pin.tooMany"));
    EXPECT_TRUE(visible("pin-switch"));
    EXPECT_FALSE(visible("pin-keypad"));
    // The password stays hidden until the user asks to see it.
    auto* pass = find<ShadeBox>("pin-password");
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Password);
    png("pin-password");

    // A wrong password keeps the mode and shows its own message, so the user can try again at
    // once.
    type("pin-password", "wrong");
    ASSERT_TRUE(press("pin-pass-ok"));
    settle();
    EXPECT_EQ(page()->mode(), PinMode::password);
    EXPECT_EQ(page()->message(), L::t("pin.passWrong"));

    type("pin-password", "pw-omar");
    ASSERT_TRUE(press("pin-password-show"));
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Normal);
    enter("pin-password");  // Enter submits as "OK" does
    ASSERT_TRUE(showsMode(PinMode::set));
    EXPECT_EQ(pass->edit()->echoMode(), QLineEdit::Password);  // hidden again for the next time
    submitPin("9753");
    submitPin("9753");
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    // The failures are cleared with the new PIN; with the five still counted, the next time would
    // go straight to the password again.
    EXPECT_EQ(run(PinLock::fails(omar)), 0);
    EXPECT_TRUE(run(PinLock::verify("9753", omar)));
}

// The test moves a clock of its own, so waits of half a minute and a minute take no real time.
// Four wrong passwords cost nothing, the fifth 30 seconds and the sixth 60.
TEST_F(PinPageTest, PasswordsPastTheFifthWrongOneCountDownAndTheRightOneOpensOnceTheWaitIsOver) {
    // The clock's function shares ownership of the time, so the test can move it from outside and
    // it stays valid for as long as the function is in use.
    auto now = std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    Clock::setSource([now] { return *now; });
    saveCurrent(remember("omar", "pw-omar", "2468"));
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    ASSERT_TRUE(press("pin-forgot"));
    ASSERT_TRUE(showsMode(PinMode::password));
    const auto wrongPassword = [&] {
        type("pin-password", "wrong");
        ASSERT_TRUE(press("pin-pass-ok"));
        settle();
    };
    // The first four get the plain message and no wait, so a few slips do not hold the user up.
    for (int tries = 1; tries <= 4; ++tries) {
        wrongPassword();
        EXPECT_EQ(page()->message(), L::t("pin.passWrong")) << tries;
        EXPECT_FALSE(page()->passwordWaiting());
    }
    wrongPassword();
    EXPECT_TRUE(page()->passwordWaiting());
    EXPECT_EQ(textOf("pin-message"), L::f("pin.passWait", {"0:30"}));
    // The message alone would not stop a press, so the button has to be out of reach as well.
    EXPECT_FALSE(tappable("pin-pass-ok"));
    png("pin-password-wait");
    useLang("ar");
    // The expected text is built on each check in the language now in use, so this waits until the
    // running countdown has been written anew in Arabic.
    ASSERT_TRUE(waitUntil([&] { return textOf("pin-message") == L::f("pin.passWait", {"0:30"}); }));
    png("pin-password-wait");
    useLang("en");

    // The countdown follows the clock; the right password typed during it is not tried.
    *now = now->addSecs(29);
    ASSERT_TRUE(waitUntil([&] { return textOf("pin-message") == L::f("pin.passWait", {"0:01"}); }));
    // Enter goes past the disabled button, so it is tried on its own. The 200 ms that follow give
    // a wrongly accepted password time to change the mode before it is checked.
    type("pin-password", "pw-omar");
    enter("pin-password");
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(page()->mode(), PinMode::password);
    *now = now->addSecs(1);
    // At 29 + 1 = 30 seconds the wait is over, and the page must notice this by itself: the
    // message goes and the button returns without a key being pressed.
    ASSERT_TRUE(waitUntil([&] { return !page()->passwordWaiting() && textOf("pin-message").isEmpty(); }));
    EXPECT_TRUE(tappable("pin-pass-ok"));

    // Each further wrong one doubles the wait.
    wrongPassword();
    EXPECT_EQ(textOf("pin-message"), L::f("pin.passWait", {"1:00"}));
    *now = now->addSecs(60);
    ASSERT_TRUE(waitUntil([&] { return tappable("pin-pass-ok"); }));
    EXPECT_FALSE(page()->passwordWaiting());
    type("pin-password", "pw-omar");
    ASSERT_TRUE(press("pin-pass-ok"));
    ASSERT_TRUE(showsMode(PinMode::set));
    // The right password clears the wait, so the doubled time is not carried over to the next
    // occasion.
    EXPECT_EQ(run(PinLock::passwordWait()), 0);
}

// The password page is the same as after five wrong PINs, but the user chose to come here, so its
// second line is the ordinary hint.
TEST_F(PinPageTest, ForgottenPinGoesToThePasswordWithoutTheTooManyHint) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    ASSERT_TRUE(press("pin-forgot"));
    ASSERT_TRUE(showsMode(PinMode::password));
    EXPECT_FALSE(page()->tooMany());
    EXPECT_EQ(page()->texts().second, L::t("pin.passHint"));
}

// The account has a PIN of six digits, the most the field takes, so the same number can show both
// the limit and a successful entry by keyboard.
TEST_F(PinPageTest, TheKeypadTakesSixDigitsAndTheKeyboardToo) {
    saveCurrent(remember("omar", "pw-omar", "246810"));
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    keys("1234567");
    EXPECT_EQ(pinText(), "123456");  // a 7th digit changes nothing
    ASSERT_TRUE(press("pin-back"));
    EXPECT_EQ(pinText(), "12345");
    // The keypad stays left to right in Arabic too.
    auto* keypad = find<PinKeypad>("pin-keypad");
    EXPECT_EQ(keypad->layoutDirection(), Qt::LeftToRight);
    // The positions are compared besides the direction, because the direction alone does not prove
    // that the keys were laid out by it.
    EXPECT_LT(find("pin-1")->x(), find("pin-3")->x());

    auto* field = find<ShadeBox>("pin-field");
    field->edit()->clear();
    field->edit()->setFocus();
    // The letter and the space are dropped as they are typed, so "24a68 10" becomes 246810, the
    // right PIN, and Return opens the lock.
    QTest::keyClicks(field->edit(), "24a68 10");  // letters and spaces do not go in
    EXPECT_EQ(pinText(), "246810");
    QTest::keyClick(field->edit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_TRUE(PinLock::unlocked());
}

// A refused PIN empties the field, and the focus must be back in it afterwards, or a user at the
// keyboard would type into nothing.
TEST_F(PinPageTest, AfterARefusedPinTheKeyboardStillTypesIntoTheField) {
    saveCurrent(cred("omar", "pw-omar"));
    start(PinPage::ensureSet());
    ASSERT_TRUE(showsMode(PinMode::set));
    // Qt has no focus widget while none of its windows is active, so the window must be active
    // before the focus can be checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* edit = find<QLineEdit>("pin-field-edit");
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == edit; }));
    // Too short, once by the keyboard's Enter and once by the keypad's ok.
    for (const bool byKeypad : {false, true}) {
        // The keys go to whatever has the focus rather than to the field itself; sent straight to
        // the field they would arrive even with the focus lost.
        QTest::keyClicks(QApplication::focusWidget(), "12");
        if (byKeypad)
            ASSERT_TRUE(press("pin-ok"));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        ASSERT_EQ(page()->message(), L::t("pin.rule")) << byKeypad;
        QWidget* typing = QApplication::focusWidget();
        ASSERT_EQ(typing, edit) << byKeypad;
        QTest::keyClicks(typing, "1234");
        EXPECT_EQ(pinText(), "1234") << byKeypad;
        // The four digits were typed but not submitted. They are removed so that the next round
        // starts with "12" alone, which is too short.
        edit->clear();
    }
    QTest::keyClicks(QApplication::focusWidget(), "2468");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    // After two refusals a PIN typed by keyboard still goes through to the confirmation, so the
    // refusals left nothing behind.
    EXPECT_EQ(page()->mode(), PinMode::confirm);
}

// The second press comes while the first may still be checked. Counted twice, one wrong PIN would
// cost two of the five tries.
TEST_F(PinPageTest, OkPressedTwiceQuicklyVerifiesOnce) {
    const SavedCred omar = remember("omar", "pw-omar", "2468");
    saveCurrent(omar);
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    keys("1111");
    ASSERT_TRUE(press("pin-ok"));
    // The result of this press is not asserted, because the key may well refuse it; what matters
    // is the single failure counted below.
    press("pin-ok");
    settle();
    EXPECT_EQ(run(PinLock::fails(omar)), 1);
    EXPECT_EQ(page()->message(), L::n("pin.wrong", 4));
}

// Both ways back are tried, the Escape key and a pop that asks the page first. The page must stay
// and the entry point must not return, since its return would let the user in.
TEST_F(PinPageTest, ARequiredPinCannotBeLeftButOffersTheSwitch) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    EXPECT_FALSE(visible("pin-leave"));
    QTest::keyClick(page(), Qt::Key_Escape);
    run(maybePop(page()));
    // The pending events are handled before the check, so a page that was about to close would be
    // gone by then.
    QApplication::processEvents();
    ASSERT_TRUE(page());
    EXPECT_FALSE(*done);

    ASSERT_TRUE(press("pin-switch"));
    ASSERT_TRUE(waitUntil([&] { return nav->top()->objectName() == "sw-page"; }));
    // The bottom screen, the PIN page and the switch page make three: the switch is shown over the
    // PIN page, so the demand for a PIN still stands beneath it.
    EXPECT_EQ(nav->depth(), 3);
    EXPECT_FALSE(*done);
}

TEST_F(PinPageTest, OnlyOnePinPageAtATime) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    start(PinPage::require());
    ASSERT_TRUE(showsMode(PinMode::verify));
    EXPECT_TRUE(PinPage::presenting());
    // A return from the background while the page is up: dropped, its caller goes on at once.
    auto second = ui_test::settle([]() -> QCoro::Task<bool> {
        // The second entry point has to return while the first page is still open. If it waited
        // for that page or opened another, settle would give no value or the depth would be 3.
        QCoro::Task<> locking = PinPage::lockNow();
        co_await locking;
        co_return true;
    }());
    EXPECT_TRUE(second.has_value());
    EXPECT_EQ(nav->depth(), 2);
    // The dropped call must not have disturbed the first one, which still ends with the right PIN
    // and frees the way for a later page.
    submitPin("2468");
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_FALSE(PinPage::presenting());
    EXPECT_EQ(nav->depth(), 1);
}

// An entry point with nothing to ask returns by itself, so a value from settle together with a
// depth of 1 shows that no page came up.
TEST_F(PinPageTest, EntryPointsShowNothingWhenNothingIsDue) {
    // No PIN: require shows nothing; lockIfDue without a session or in the demo shows nothing.
    saveCurrent(cred("omar", "pw-omar"));
    // The account has no PIN yet, so there is nothing require could compare an entry with.
    EXPECT_TRUE(ui_test::settle([]() -> QCoro::Task<bool> {
                    QCoro::Task<> asking = PinPage::require();
                    co_await asking;
                    co_return true;
                }())
                    .has_value());
    EXPECT_EQ(nav->depth(), 1);
    run(PinLock::set("2468"));  // also opens the lock
    // Now a PIN exists but the lock is open, which is the second reason to ask nothing.
    EXPECT_TRUE(ui_test::settle([]() -> QCoro::Task<bool> {
                    QCoro::Task<> asking = PinPage::require();
                    co_await asking;
                    co_return true;
                }())
                    .has_value());
    EXPECT_EQ(nav->depth(), 1);
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        AppSession::setDemo(demo);
        // The clock is set back two minutes while the app goes to the background and is then
        // restored, so lockIfDue sees an absence of 120 seconds. That nothing appears is then due
        // to the missing session or to the demo.
        Clock::setSource([] { return QDateTime::currentDateTime().addSecs(-120); });
        PinLock::wentToBackground();
        Clock::setSource({});
        EXPECT_TRUE(ui_test::settle([]() -> QCoro::Task<bool> {
                        QCoro::Task<> asking = PinPage::lockIfDue();
                        co_await asking;
                        co_return true;
                    }())
                        .has_value());
        EXPECT_EQ(nav->depth(), 1);
    }
    // The demo flag belongs to the application and not to this page, so it is put back for the
    // tests that follow.
    AppSession::setDemo(false);
}

// Checking another account is a question that may be answered with no, so this page can be left,
// unlike the required PIN, and has no switch. Both ways of leaving answer false, and the account's
// own PIN answers true.
TEST_F(PinPageTest, AnotherAccountIsCheckedOnItsOwnPageWithAWayBack) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    const SavedCred lina = remember("lina", "pw-lina", "1357");
    struct Case {
        const char* name;
        std::function<void()> act;
        bool answer;
    };
    const QList<Case> cases{
        {"back button", [&] { ASSERT_TRUE(press("pin-leave")); }, false},
        {"back gesture", [&] { QTest::keyClick(page(), Qt::Key_Escape); }, false},
        {"right PIN", [&] { submitPin("1357"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional means no answer yet, which is different from the answer false; a plain
        // bool could not tell the two apart while waiting.
        auto answer = std::make_shared<std::optional<bool>>();
        Uncaught::spawn([](QWidget* context, SavedCred account,
                           std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            QCoro::Task<bool> asking = PinPage::verifyFor(context, account);
            *out = co_await asking;
        }(nav->top(), lina, answer));
        ASSERT_TRUE(showsMode(PinMode::verify));
        EXPECT_FALSE(page()->offersSwitch());
        EXPECT_FALSE(visible("pin-switch"));
        EXPECT_TRUE(visible("pin-leave"));
        // The page names the account being checked, not the one signed in, so the user knows whose
        // PIN to type.
        EXPECT_EQ(page()->texts().second, lina.shown());
        c.act();
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        // The first star reaches the shared optional and the second its answer; the wait above has
        // made sure that there is one.
        EXPECT_EQ(**answer, c.answer);
        EXPECT_EQ(nav->depth(), 1);
    }
}

// An account without a PIN cannot be asked for it, so the page opens on the password. It then has
// the user choose a PIN, and only the confirmed PIN makes the answer true.
TEST_F(PinPageTest, AnotherAccountWithoutAPinProvesItsPasswordAndChoosesOne) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    const SavedCred lina = remember("lina", "pw-lina", "");
    auto answer = std::make_shared<std::optional<bool>>();
    Uncaught::spawn(
        [](QWidget* context, SavedCred account, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            QCoro::Task<bool> asking = PinPage::verifyFor(context, account);
            *out = co_await asking;
        }(nav->top(), lina, answer));
    ASSERT_TRUE(showsMode(PinMode::password));
    // The password comes first here because there is no PIN, not because of failures, so the page
    // must not speak of too many tries.
    EXPECT_FALSE(page()->tooMany());
    type("pin-password", "pw-lina");
    ASSERT_TRUE(press("pin-pass-ok"));
    ASSERT_TRUE(showsMode(PinMode::set));
    submitPin("8642");
    submitPin("8642");
    ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
    EXPECT_TRUE(**answer);
    // The new PIN is checked under the account it was chosen for; stored under the current
    // account, it would have replaced 2468.
    EXPECT_TRUE(run(PinLock::verify("8642", lina)));
    EXPECT_TRUE(run(PinLock::verify("2468")));  // the current account's PIN is its own
}

// The failures are counted by the lock for each account, not by the page, so five made before the
// page exists send it straight to the password.
TEST_F(PinPageTest, AnAccountPastFiveWrongPinsOpensOnThePassword) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    const SavedCred lina = remember("lina", "pw-lina", "1357");
    for (int i = 0; i < 5; ++i) run(PinLock::verify("0000", lina));
    // The answer is not needed, so the coroutine just waits; the page stays open until the test
    // ends.
    Uncaught::spawn([](QWidget* context, SavedCred account) -> QCoro::Task<> {
        QCoro::Task<bool> asking = PinPage::verifyFor(context, account);
        co_await asking;
    }(nav->top(), lina));
    ASSERT_TRUE(showsMode(PinMode::password));
    EXPECT_TRUE(page()->tooMany());
    EXPECT_EQ(page()->texts().second, L::t("pin.tooMany"));
}

// Each round goes through the wrong PIN, the password and a new PIN, and chooses 2468 again, so
// the second language starts from the same state as the first.
TEST_F(PinPageTest, RendersEachModeInBothDirections) {
    saveCurrent(remember("omar", "pw-omar", "2468"));
    for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(lang);
        useLang(lang);
        // The test window is given the application's direction by hand after the change of
        // language, so the Arabic pictures are really laid out from right to left.
        window->setLayoutDirection(QGuiApplication::layoutDirection());
        start(PinPage::require());
        ASSERT_TRUE(showsMode(PinMode::verify));
        submitPin("1111");
        const QImage img = png("pin-wrong");
        // A pixel near the bottom corner must have the background colour, which shows that the
        // page fills the window down to its edge.
        EXPECT_EQ(img.pixelColor(2, img.height() - 2).rgb(), C::bg().rgb());
        // The title is centred in either direction; the keypad keeps "1" on the left.
        EXPECT_LT(find("pin-1")->mapTo(window, QPoint()).x(), find("pin-3")->mapTo(window, QPoint()).x());
        ASSERT_TRUE(press("pin-forgot"));
        ASSERT_TRUE(showsMode(PinMode::password));
        png("pin-forgot");
        type("pin-password", "pw-omar");
        ASSERT_TRUE(press("pin-pass-ok"));
        ASSERT_TRUE(showsMode(PinMode::set));
        submitPin("2468");
        submitPin("2468");
        ASSERT_TRUE(waitUntil([&] { return *done; }));
        // Choosing the PIN opened the lock. It is closed again because require would show nothing
        // in the next round.
        PinLock::setUnlocked(false);
    }
}

}  // namespace

namespace {

// The first entry passes because the choice is merely held until it is confirmed; storing it, and
// so the failure, comes with the second.
TEST_F(PinPageTest, AFailureWhileStoringIsLoggedAndShownAndTheModeStays) {
    // No account is saved: choosing a PIN cannot be stored for anyone.
    start(PinPage::ensureSet());
    ASSERT_TRUE(showsMode(PinMode::set));
    submitPin("1234");
    ASSERT_EQ(page()->mode(), PinMode::confirm);
    // The keys are pressed singly here instead of through submitPin, as the sign to wait for is
    // the message and not an emptied field.
    keys("1234");
    ASSERT_TRUE(press("pin-ok"));
    ASSERT_TRUE(waitUntil([&] { return !page()->message().isEmpty(); }));
    EXPECT_EQ(page()->mode(), PinMode::confirm);
    // The expected text is made from an exception of the same type and words, so the test follows
    // the way Crash describes failures without repeating its format.
    EXPECT_EQ(page()->message(),
              Crash::describe(std::make_exception_ptr(std::logic_error("no account for the PIN"))));
    // The log is written in the background, so the pending writes have to be finished before the
    // file is read.
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("] PinPage.Submit: no account for the PIN"));
    // The entry point is still waiting: a PIN that could not be stored must not count as set.
    EXPECT_FALSE(*done);
}

}  // namespace
