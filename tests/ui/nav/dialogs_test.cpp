/*
 * Works the dialogs, toasts, window barrier, veil holds and page navigator as a user would, and
 * checks what each caller gets back. A dialog call returns a task and leaves the dialog open; the
 * test finds it by object name, answers it, then runs the task for the result. answerInLoop does
 * the same from inside a running event loop, where deletion and wake-up may come in either order.
 * Barriers and replaced toasts go by deferred deletion, so tests flush those events before
 * counting what is left. Quick mode and theme are global, and a test that changes them puts them
 * back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "nuv_ui/controls/point_chips.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "support/async.h"
#include "ui/event_loop.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/nav/veil_hold.h"
#include "ui/parts/toast_bar.h"
#include "ui/shown_dialogs.h"

namespace {

QDialog* openDialog(const QString& key) {
    return ui_test::shownDialog(key);
}

bool anyVisible(const QString& key) {
    return ui_test::shownNow(key);
}

// Clicks the centre of the named widget. If it is missing, the test fails but only this function
// returns, so the caller goes on with the dialog unanswered.
void click(QWidget* dialog, const QString& key) {
    auto* w = dialog->findChild<QWidget*>(key);
    ASSERT_NE(w, nullptr) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

class Dialogs : public ::testing::Test {
  protected:
    // New for each test and destroyed after its body, so children of host can outlive the body's
    // local variables.
    QWidget host;
    void SetUp() override {
        // Barrier and toast positions are checked against this size. The host must be shown,
        // because children of a hidden window never count as visible.
        host.resize(800, 600);
        host.show();
    }
};

}  // namespace

TEST_F(Dialogs, AlertCompletesWhenOkIsTapped) {
    auto task = dialogs::alert(&host, QStringLiteral("Title"), QStringLiteral("Message"));
    QDialog* dlg = openDialog(QStringLiteral("alert"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_LE(dlg->maximumWidth(), 420);
    auto* title = dlg->findChild<KitText*>(QStringLiteral("alert-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->style().weight, 700);
    EXPECT_DOUBLE_EQ(title->style().size, 16);
    EXPECT_EQ(dlg->findChild<Btn*>(QStringLiteral("alert-ok"))->label(), L::t(QStringLiteral("ok")));
    // A pixel near the corner shows the dialog's own background, clear of title and button.
    EXPECT_EQ(dlg->grab().toImage().pixel(3, 3), C::coat().rgba());
    click(dlg, QStringLiteral("alert-ok"));
    testing_support::run(std::move(task));
    // Handles what is still queued once the task has ended, before the dialog is looked for again.
    QApplication::processEvents();
    EXPECT_FALSE(anyVisible(QStringLiteral("alert")));
}

// Relies on quick mode being off at the start, which is why the tests that turn it on turn it off
// again.
TEST_F(Dialogs, AlertOutsideQuickModeHasNoDetailsToggle) {
    auto task = dialogs::alert(&host, QStringLiteral("T"), QStringLiteral("Plain message"));
    QDialog* dlg = openDialog(QStringLiteral("alert"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("moreTextToggle")), nullptr);
    dlg->reject();
    testing_support::run(std::move(task));
}

TEST_F(Dialogs, ConfirmAnswersByButtonAndDismissal) {
    struct Case {
        const char* press;  // null: dismissed
        bool result;
    };
    // Escape goes to the dialog itself and presses no button; it has to count as a no.
    for (const Case& c : {Case{"confirm-yes", true}, Case{"confirm-no", false}, Case{nullptr, false}}) {
        auto task = dialogs::confirm(&host, QStringLiteral("Delete?"), QStringLiteral("It goes for good"));
        QDialog* dlg = openDialog(QStringLiteral("confirm"));
        ASSERT_NE(dlg, nullptr);
        if (c.press)
            click(dlg, QString::fromLatin1(c.press));
        else
            QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_EQ(testing_support::run(std::move(task)), c.result) << (c.press ? c.press : "dismissed");
    }
}

TEST_F(Dialogs, ConfirmButtonsInOrderWithGivenCaptions) {
    dialogs::ConfirmOptions o;
    // Only yes gets a caption; no falls back to the translated word.
    o.yes = QStringLiteral("Remove");
    auto task = dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M"), o);
    QDialog* dlg = openDialog(QStringLiteral("confirm"));
    ASSERT_NE(dlg, nullptr);
    // The direction is fixed first, then activate() places the buttons at once, so x() can be
    // compared without a pass of the event loop. No stands before yes in reading order: left of it
    // here, right of it once mirrored.
    dlg->setLayoutDirection(Qt::LeftToRight);
    dlg->layout()->activate();
    auto* no = dlg->findChild<Btn*>(QStringLiteral("confirm-no"));
    auto* yes = dlg->findChild<Btn*>(QStringLiteral("confirm-yes"));
    EXPECT_EQ(yes->label(), "Remove");
    EXPECT_EQ(no->label(), L::t(QStringLiteral("no")));
    EXPECT_LT(no->x(), yes->x());
    dlg->setLayoutDirection(Qt::RightToLeft);
    dlg->layout()->activate();
    EXPECT_GT(no->x(), yes->x());
    click(dlg, QStringLiteral("confirm-yes"));
    EXPECT_TRUE(testing_support::run(std::move(task)));
}

// Both passes use the same options, so the presence of the chips depends on the mode alone.
TEST_F(Dialogs, ConfirmPointsShowOnlyInQuickMode) {
    dialogs::ConfirmOptions o;
    o.points = {{0xE88E, QStringLiteral("One")}, {0xE88E, QStringLiteral("Two")}};
    for (bool quick : {false, true}) {
        L::setQuick(quick);
        auto task = dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M"), o);
        QDialog* dlg = openDialog(QStringLiteral("confirm"));
        ASSERT_NE(dlg, nullptr);
        auto* chips = dlg->findChild<PointChips*>(QStringLiteral("dialog-points"));
        EXPECT_EQ(chips != nullptr, quick);
        dlg->reject();
        testing_support::run(std::move(task));
    }
    L::setQuick(false);
}

// Nothing is typed: ok hands the initial text straight back, with its two leading spaces and the
// trailing one.
TEST_F(Dialogs, PromptReturnsTheTextUntrimmed) {
    dialogs::PromptOptions o;
    o.initial = QStringLiteral("  padded ");
    o.placeholder = QStringLiteral("Name");
    auto task = dialogs::prompt(&host, QStringLiteral("Rename"), QStringLiteral("New name"), o);
    QDialog* dlg = openDialog(QStringLiteral("prompt"));
    ASSERT_NE(dlg, nullptr);
    auto* field = dlg->findChild<Field*>(QStringLiteral("prompt-field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->line()->placeholderText(), "Name");
    EXPECT_NE(dlg->findChild<KitText*>(QStringLiteral("prompt-message")), nullptr);
    click(dlg, QStringLiteral("prompt-ok"));
    EXPECT_EQ(testing_support::run(std::move(task)), std::optional<QString>("  padded "));
}

TEST_F(Dialogs, PromptEnterEqualsOkAndCancelGivesNothing) {
    dialogs::PromptOptions o;
    // The limit counts the space as well. Of the eight characters typed below, a space and 1 to 7,
    // the first six stay, so the answer is a space and 12345.
    o.maxLength = 6;
    auto task = dialogs::prompt(&host, QStringLiteral("Code"), QString(), o);
    QDialog* dlg = openDialog(QStringLiteral("prompt"));
    ASSERT_NE(dlg, nullptr);
    // An empty message makes no label at all, rather than an empty one.
    EXPECT_EQ(dlg->findChild<KitText*>(QStringLiteral("prompt-message")), nullptr);
    auto* field = dlg->findChild<Field*>(QStringLiteral("prompt-field"));
    QTest::keyClicks(field->line(), QStringLiteral(" 1234567"));
    QTest::keyClick(field->line(), Qt::Key_Return);
    EXPECT_EQ(testing_support::run(std::move(task)), std::optional<QString>(" 12345"));

    // The cancel button and a plain dismissal end alike, in nullopt and not in an empty text.
    auto cancelled = dialogs::prompt(&host, QStringLiteral("Code"), QString(), o);
    dlg = openDialog(QStringLiteral("prompt"));
    ASSERT_NE(dlg, nullptr);
    click(dlg, QStringLiteral("prompt-cancel"));
    EXPECT_EQ(testing_support::run(std::move(cancelled)), std::nullopt);

    auto dismissed = dialogs::prompt(&host, QStringLiteral("Code"), QString(), o);
    dlg = openDialog(QStringLiteral("prompt"));
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
    EXPECT_EQ(testing_support::run(std::move(dismissed)), std::nullopt);
}

// The answer is the position in the list, counted from 0, so sheet-item-2 gives 2. The destructive
// entry is not in that list and gives -1, while cancel gives nullopt; a caller has to tell these
// two apart.
TEST_F(Dialogs, ActionSheetYieldsPositionsAndMinusOneForTheDestructiveEntry) {
    struct Case {
        const char* press;
        std::optional<int> result;
    };
    dialogs::SheetOptions o;
    o.destructive = QStringLiteral("Delete");
    for (const Case& c : {Case{"sheet-destructive", -1}, Case{"sheet-item-0", 0}, Case{"sheet-item-2", 2},
                          Case{"sheet-cancel", std::nullopt}}) {
        auto task = dialogs::actionSheet(&host, QStringLiteral("Choose"), {"A", "B", "C"}, o);
        QDialog* dlg = openDialog(QStringLiteral("actionSheet"));
        ASSERT_NE(dlg, nullptr);
        auto* destructive = dlg->findChild<QWidget*>(QStringLiteral("sheet-destructive"));
        auto* first = dlg->findChild<QWidget*>(QStringLiteral("sheet-item-0"));
        ASSERT_TRUE(destructive && first);
        // Until the layout has run, the y positions compared next mean nothing.
        dlg->layout()->activate();
        EXPECT_LT(destructive->y(), first->y());
        click(dlg, QString::fromLatin1(c.press));
        EXPECT_EQ(testing_support::run(std::move(task)), c.result) << c.press;
    }
}

TEST_F(Dialogs, ActionSheetMarksTheSelectedEntryAndPlacesLeadingElements) {
    dialogs::SheetOptions o;
    o.selected = 1;
    // Made without a parent: the sheet puts it inside entry 0, and so it is destroyed along with
    // that entry. Leading elements match entries by position, so a list of one leaves entry 1
    // without any.
    auto* lead = new QWidget;
    lead->setObjectName(QStringLiteral("lead-0"));
    o.leading = {lead};
    auto task = dialogs::actionSheet(&host, QStringLiteral("Choose"), {"A", "B", "C"}, o);
    QDialog* dlg = openDialog(QStringLiteral("actionSheet"));
    ASSERT_NE(dlg, nullptr);
    auto* item0 = dlg->findChild<QWidget*>(QStringLiteral("sheet-item-0"));
    auto* item1 = dlg->findChild<QWidget*>(QStringLiteral("sheet-item-1"));
    EXPECT_NE(item0->findChild<QWidget*>(QStringLiteral("lead-0")), nullptr);
    EXPECT_EQ(item1->findChild<QWidget*>(QStringLiteral("lead-0")), nullptr);
    EXPECT_EQ(dlg->findChildren<QWidget*>(QStringLiteral("sheet-tick")).size(), 1);
    EXPECT_NE(item1->findChild<QWidget*>(QStringLiteral("sheet-tick")), nullptr);
    auto* text1 = item1->findChild<KitText*>();
    EXPECT_EQ(text1->style().weight, 600);
    EXPECT_EQ(text1->style().color, C::accent());
    EXPECT_EQ(item0->findChild<KitText*>()->style().weight, 400);
    dlg->reject();
    EXPECT_EQ(testing_support::run(std::move(task)), std::nullopt);

    // With no options given, selected stays at its default and no entry is ticked.
    auto none = dialogs::actionSheet(&host, QStringLiteral("Choose"), {"A", "B"});
    dlg = openDialog(QStringLiteral("actionSheet"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->findChildren<QWidget*>(QStringLiteral("sheet-tick")).isEmpty());
    dlg->reject();
    testing_support::run(std::move(none));
}

TEST_F(Dialogs, ToastShowsAtTheBottomAndGoesAwayByItself) {
    auto* child = new QWidget(&host);
    // Asked for by a child widget, yet placed against the bottom of the whole window.
    dialogs::toast(child, QStringLiteral("Saved"));
    auto* bar = host.findChild<ToastBar*>(QStringLiteral("toast"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Saved");
    // QRect::bottom() is top + height - 1, so a gap of 12 in the 600 high host puts it at 600 - 1
    // - 12 = 587.
    EXPECT_EQ(bar->geometry().bottom(), host.height() - 1 - 12);
    EXPECT_EQ(bar->timer()->interval(), ToastBar::kShowMs);
    EXPECT_TRUE(bar->timer()->isActive());
    // Turns null when the bar is deleted, so the test can wait for the deletion without touching a
    // dead pointer.
    QPointer<ToastBar> guard(bar);
    // Restarts the timer at 0, so the bar goes at the next pass of the loop instead of after
    // kShowMs.
    bar->timer()->start(0);
    EXPECT_TRUE(testing_support::waitUntil([&] { return guard.isNull(); }));

    // A second notice replaces the first.
    dialogs::toast(&host, QStringLiteral("One"));
    dialogs::toast(&host, QStringLiteral("Two"));
    // The replaced toast is only marked for deletion and would still be counted until this call
    // carries it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto bars = host.findChildren<ToastBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.front()->text(), "Two");
    // No window, no notice, no failure.
    dialogs::toast(nullptr, QStringLiteral("Lost"));
}

TEST_F(Dialogs, ToastUsesTheToastColourOfTheDarkPalette) {
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    dialogs::toast(&host, QStringLiteral("Dark"));
    auto* bar = host.findChild<ToastBar*>(QStringLiteral("toast"));
    ASSERT_NE(bar, nullptr);
    // Sampled 6 pixels in from the right edge at half height, to hit the fill and not the text.
    EXPECT_EQ(bar->grab().toImage().pixel(bar->width() - 6, bar->height() / 2), 0xFF2E3F3Cu);
    // This fixture does not reset the theme, so the test does it itself.
    NuvTheme::use(NuvTheme::appDefault());
}

TEST_F(Dialogs, PushOpensOnTheNearestNavigatorAndReturnsItsResult) {
    Nav nav(&host);
    nav.replaceAll(new QWidget);
    auto* page = new QWidget;
    // The page is on top as soon as push returns; the task waits only for its result. Depth goes
    // from 1 to 2, and back to 1 when pop hands 42 to the opener.
    auto task = dialogs::push(nav.top(), page);
    EXPECT_EQ(nav.top(), page);
    nav.pop(QVariant(42));
    EXPECT_EQ(testing_support::run(std::move(task)).toInt(), 42);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(Dialogs, PushWithoutANavigatorGivesNothing) {
    // Rules out an application-wide navigator, so that push finds none to open the page on.
    ASSERT_EQ(nav::appNav(), nullptr);
    QPointer<QWidget> page(new QWidget);
    auto task = dialogs::push(&host, page);
    EXPECT_FALSE(testing_support::run(std::move(task)).isValid());
    // push takes the page over even when it cannot show it: the page is deleted, and the opener
    // gets an invalid QVariant.
    EXPECT_TRUE(page.isNull());
}

namespace {

// Answers the dialog `key` from inside the running event loop, as a user does in the application
// (where the dialog's deferred deletion and the waiter's wake-up race each other).
template <typename T>
std::optional<T> answerInLoop(std::function<QCoro::Task<T>()> open, const QString& key,
                              const std::function<void(QDialog*)>& answer) {
    // The outer optional tells whether the task has ended, the T inside what it answered. For a
    // prompt T is an optional too, so a dismissal gives a filled result that holds nullopt.
    std::optional<T> result;
    // Opener and result pointer come in as parameters because a coroutine copies those into its
    // own frame, so start stays alive across the wait. The pointer leads to result above, which
    // must exist until the coroutine has written to it.
    auto body = [](std::function<QCoro::Task<T>()> start, std::optional<T>* out) -> QCoro::Task<> {
        auto task = start();
        *out = co_await task;
    };
    ui_test::inEventLoop(
        [&] {
            // The returned task is not kept: a QCoro coroutine goes on without it and reports
            // through result.
            body(open, &result);
            // Put off, so that the answer comes from the running loop and not from within the call
            // that opens the dialog.
            ui_test::later([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == key && w->isVisible()) answer(qobject_cast<QDialog*>(w));
            });
        },
        [&] { return result.has_value(); });
    return result;
}

}  // namespace

TEST_F(Dialogs, AnswersArriveWhenGivenFromTheRunningEventLoop) {
    auto confirmed = answerInLoop<bool>(
        [&] { return dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M")); },
        QStringLiteral("confirm"), [](QDialog* d) { click(d, QStringLiteral("confirm-yes")); });
    EXPECT_EQ(confirmed, std::optional<bool>(true));

    // With a nested optional, the assert on the outer one shows that the task ended; only then is
    // the inner one compared with the text, trailing space included.
    auto typed = answerInLoop<std::optional<QString>>(
        [&] {
            dialogs::PromptOptions o;
            o.initial = QStringLiteral("Sam ");
            return dialogs::prompt(&host, QStringLiteral("T"), QString(), o);
        },
        QStringLiteral("prompt"), [](QDialog* d) { click(d, QStringLiteral("prompt-ok")); });
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, std::optional<QString>(QStringLiteral("Sam ")));

    auto chosen = answerInLoop<std::optional<int>>(
        [&] {
            return dialogs::actionSheet(&host, QStringLiteral("T"), {"A", "B"});
        },
        QStringLiteral("actionSheet"), [](QDialog* d) { click(d, QStringLiteral("sheet-item-1")); });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::optional<int>(1));

    bool alerted = false;
    // An alert has no answer of its own, so this wrapper returns true to fit answerInLoop<bool>.
    // The flag is set after the await and proves that the wait really ended.
    auto alert = [&]() -> QCoro::Task<bool> {
        auto alerting = dialogs::alert(&host, QStringLiteral("T"), QStringLiteral("M"));
        co_await alerting;
        alerted = true;
        co_return true;
    };
    answerInLoop<bool>(alert, QStringLiteral("alert"),
                       [](QDialog* d) { click(d, QStringLiteral("alert-ok")); });
    EXPECT_TRUE(alerted);
}

TEST_F(Dialogs, ATapOnTheBarrierDismissesEveryDialog) {
    // The dialog passed in goes unused, as the barrier is a child of host and covers the whole
    // window.
    auto tapBarrier = [&](QDialog*) {
        auto* barrier = host.findChild<QWidget*>(QStringLiteral("dialog-barrier"));
        ASSERT_NE(barrier, nullptr);
        EXPECT_TRUE(barrier->isVisible());
        EXPECT_EQ(barrier->geometry(), host.rect());
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    };
    // Dismissal by the barrier gives each kind its own form of no: false from confirm, nullopt
    // from prompt and actionSheet.
    EXPECT_EQ(
        answerInLoop<bool>([&] { return dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M")); },
                           QStringLiteral("confirm"), tapBarrier),
        std::optional<bool>(false));
    auto typed = answerInLoop<std::optional<QString>>(
        [&] { return dialogs::prompt(&host, QStringLiteral("T"), QStringLiteral("M")); },
        QStringLiteral("prompt"), tapBarrier);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, std::nullopt);
    auto chosen = answerInLoop<std::optional<int>>(
        [&] { return dialogs::actionSheet(&host, QStringLiteral("T"), {"A"}); },
        QStringLiteral("actionSheet"), tapBarrier);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
    // The barrier goes with the dialog and the window's controls take input again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("dialog-barrier")), nullptr);
}

TEST_F(Dialogs, TheBarrierKeepsTapsAwayFromTheWindow) {
    // Taken before any dialog opens; the same pixel must be less than half as light once the veil
    // lies over it.
    const QColor plain = host.grab().toImage().pixelColor(300, 300);
    int taps = 0;
    auto* btn = new Btn(QStringLiteral("Behind"), BtnKind::primary, &host);
    btn->setOnPressed([&] { ++taps; });
    btn->setGeometry(10, 10, 120, 40);
    btn->show();
    auto* edit = new QLineEdit(&host);
    edit->setGeometry(10, 60, 120, 30);
    edit->show();
    edit->setFocus();
    // focusWidget() of the window tells where its focus lies even while another window is active.
    ASSERT_EQ(host.focusWidget(), edit);
    auto task = dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M"));
    QDialog* dlg = openDialog(QStringLiteral("confirm"));
    ASSERT_NE(dlg, nullptr);
    auto* barrier = host.findChild<QWidget*>(QStringLiteral("dialog-barrier"));
    ASSERT_NE(barrier, nullptr);
    // childAt gives the topmost child at a point, so a tap where the button stands would reach the
    // barrier.
    EXPECT_EQ(host.childAt(btn->geometry().center()), barrier);
    EXPECT_EQ(host.focusWidget(), barrier);  // keys typed into the window go nowhere
    EXPECT_LT(host.grab().toImage().pixelColor(300, 300).lightness(), plain.lightness() / 2);  // veiled
    click(dlg, QStringLiteral("confirm-no"));
    EXPECT_FALSE(testing_support::run(std::move(task)));
    // Carries out the barrier's deletion, so that focus and button are tried on a free window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.focusWidget(), edit);  // handed back
    QTest::mouseClick(btn, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The handler refers to taps, which ends with this body while host lives on, so the button has
    // to go first.
    delete btn;
    delete edit;
}

// With a hold in place, an answered dialog closes and gives the focus back at once, but its veil
// stays. One pass ends the veil by release(), the other waits until its time limit does.
TEST_F(Dialogs, AHeldVeilStaysOverTheWindowUntilReleasedOrItsTimeIsUp) {
    auto* edit = new QLineEdit(&host);
    edit->setGeometry(10, 60, 120, 30);
    edit->show();
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "time up");
        edit->setFocus();
        // Made before the dialog opens, and anew for each pass. In the time up pass it still
        // exists when the veil goes, which shows that the limit works without a release.
        auto hold = std::make_unique<VeilHold>();
        auto task = dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M"));
        QDialog* dlg = openDialog(QStringLiteral("confirm"));
        ASSERT_NE(dlg, nullptr);
        QPointer<QWidget> veil = host.findChild<QWidget*>(QStringLiteral("dialog-barrier"));
        ASSERT_TRUE(veil);
        click(dlg, QStringLiteral("confirm-yes"));
        // Closed, with the focus back where it was, and still veiled.
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(host.focusWidget(), edit);
        EXPECT_TRUE(veil->isVisible());
        if (released) {
            hold->release();
            EXPECT_FALSE(veil->isVisible()) << "goes with the last hold";
        } else {
            // The veil may be hidden or already deleted while waiting; the QPointer reports the
            // second as null, hence both tests.
            EXPECT_TRUE(testing_support::waitUntil([&veil] { return !veil || !veil->isVisible(); }))
                << "goes at its time";
        }
        EXPECT_TRUE(testing_support::run(std::move(task)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(veil);
        EXPECT_EQ(host.focusWidget(), edit);
        hold.reset();
    }
    delete edit;
}

TEST_F(Dialogs, AVeilOnItsWayOutStaysUnderTheVeilOfTheNextDialog) {
    // Keeps the first dialog's veil after its answer, so that two barriers of the same name exist
    // at once.
    VeilHold hold;
    auto first = dialogs::confirm(&host, QStringLiteral("T"), QStringLiteral("M"));
    click(openDialog(QStringLiteral("confirm")), QStringLiteral("confirm-no"));
    // Noted before the second dialog opens, since afterwards the name alone no longer tells the
    // two veils apart.
    QPointer<QWidget> old = host.findChild<QWidget*>(QStringLiteral("dialog-barrier"));
    ASSERT_TRUE(old);
    auto second = dialogs::alert(&host, QStringLiteral("T"), QStringLiteral("M"));
    QDialog* alert = openDialog(QStringLiteral("alert"));
    ASSERT_NE(alert, nullptr);
    QWidget* veil = nullptr;
    for (auto* b : host.findChildren<QWidget*>(QStringLiteral("dialog-barrier")))
        if (b != old) veil = b;
    ASSERT_NE(veil, nullptr);
    // A tap lands on the new veil and dismisses the new dialog.
    EXPECT_EQ(host.childAt(QPoint(5, 5)), veil);
    QTest::mouseClick(veil, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(alert->isVisible());
    hold.release();
    // Both dialogs have their answers by now, so the tasks can be run in either order.
    testing_support::run(std::move(second));
    EXPECT_FALSE(testing_support::run(std::move(first)));
}

TEST_F(Dialogs, ADialogWhoseWindowGoesAwayCompletes) {
    // A window of its own instead of host, so that it can be destroyed while the dialog is open.
    // The confirm then has to end as a no and not leave its caller waiting.
    auto window = std::make_unique<QWidget>();
    window->show();
    auto task = dialogs::confirm(window.get(), QStringLiteral("T"), QStringLiteral("M"));
    ASSERT_NE(openDialog(QStringLiteral("confirm")), nullptr);
    window.reset();
    EXPECT_EQ(ui_test::settle(std::move(task)), std::optional<bool>(false));
}

TEST(Navigator, EveryOpenerHearsOfItsPageAlsoWhenSeveralCloseAtOnce) {
    Nav nav;
    nav.replaceAll(new QWidget);
    auto first = nav.push(new QWidget);
    auto second = nav.push(new QWidget);
    // Closes both pushed pages in one step. Neither gave a result, so each opener has to wake with
    // an invalid QVariant, not just the one on top.
    nav.replaceAll(new QWidget);
    const auto a = ui_test::settle(std::move(first)), b = ui_test::settle(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isValid());
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(nav.depth(), 1);
}

TEST(Navigator, APageClosedAnotherWayOrANavigatorGoingAwayWakesTheOpener) {
    auto nav = std::make_unique<Nav>();
    nav->replaceAll(new QWidget);
    auto* page = new QWidget;
    auto deleted = nav->push(page);
    // Bypasses pop entirely; the opener must hear of the page's end all the same.
    delete page;
    const auto gone = ui_test::settle(std::move(deleted));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isValid());

    auto orphan = nav->push(new QWidget);
    // Takes the page along with the navigator. The task outlives both, so it must be able to
    // complete without them.
    nav.reset();
    const auto left = ui_test::settle(std::move(orphan));
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->isValid());
}

TEST(Navigator, PopHandsTheResultToTheTopPagesOpenerOnly) {
    Nav nav;
    nav.replaceAll(new QWidget);
    bool firstDone = false;
    // Navigator and flag are parameters, so they are copied into the coroutine's frame and hold
    // after the call returns. The flag rises only once this opener has been woken.
    auto opener = [](Nav* n, bool* done) -> QCoro::Task<QVariant> {
        auto pushing = n->push(new QWidget);
        QVariant v = co_await pushing;
        *done = true;
        co_return v;
    };
    // QCoro tasks start at once, so the first page is already on the stack when this returns and
    // the second push lands above it.
    auto first = opener(&nav, &firstDone);
    auto second = nav.push(new QWidget);
    EXPECT_TRUE(nav.pop(QStringLiteral("two")));
    EXPECT_EQ(ui_test::settle(std::move(second)).value_or(QVariant()).toString(), "two");
    // Popping the upper page must not wake the opener below, whose page is still on the stack. It
    // gets its 7 from the next pop, when its own page is on top.
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(nav.pop(7));
    EXPECT_EQ(ui_test::settle(std::move(first)).value_or(QVariant()).toInt(), 7);
    EXPECT_FALSE(nav.pop());  // the first page stays
}

// Every change of the stack shows the top page alone, and leaves the navigator and every widget of
// every page able to paint.
TEST(Navigator, EachChangeShowsTheTopPageAloneAndLeavesEveryWidgetPainting) {
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* nav = new Nav;
    box->addWidget(nav);
    window.resize(300, 200);
    window.show();
    // The line edit gives each page a child, so that check can tell whether painting came back for
    // what lies inside a page as well.
    const auto page = [] {
        auto* p = new QWidget;
        auto* col = new QVBoxLayout(p);
        col->addWidget(new QLineEdit);
        return p;
    };
    // Switching updates off on a widget reaches its children, so a change that pauses painting has
    // to restore it for all of them. isVisible() can be true only because the window is shown,
    // which is what sets the top page apart from the rest.
    const auto check = [nav](const char* step) {
        EXPECT_TRUE(nav->updatesEnabled()) << step;
        for (int i = 0; i < nav->count(); ++i) {
            QWidget* w = nav->widget(i);
            EXPECT_EQ(w->isVisible(), w == nav->top()) << step << " page " << i;
            for (QWidget* child : w->findChildren<QWidget*>()) EXPECT_TRUE(child->updatesEnabled()) << step;
        }
    };
    nav->replaceAll(page());
    check("replaceAll");
    // The push tasks are kept but never run, as only the state of the stack matters here.
    auto pushing = nav->push(page());
    check("push");
    auto pushingMore = nav->push(page());
    check("second push");
    nav->pop();
    check("pop");
    // Two pages are left after the pop, so this replaces a real stack and has to bring the depth
    // down to 1.
    nav->replaceAll(page());
    check("replaceAll over a stack");
    EXPECT_EQ(nav->depth(), 1);
}
