// The confirmation that ends a quick action: its texts, its Undo, how long it stays and that a new
// notice takes its place at once.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_targets.h"

namespace {

class QuickDone : public ::testing::Test {
  protected:
    QWidget host;
    QString startLang = L::lang();
    void SetUp() override {
        testing_support::run(L::setLang(QStringLiteral("en")));
        host.resize(800, 600);
        host.show();
    }
    void TearDown() override { testing_support::run(L::setLang(startLang)); }
    ToastBar* shown() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto bars = host.findChildren<ToastBar*>(QString(), Qt::FindDirectChildrenOnly);
        return bars.size() == 1 ? bars.front() : nullptr;
    }
};

}  // namespace

TEST_F(QuickDone, WithoutUndoItShowsTitleAndDetailAndGoesAfterFourSeconds) {
    auto* child = new QWidget(&host);
    quick_ui::showDone(child, QStringLiteral("Booked"), QStringLiteral("Rana · 10:20"));
    ToastBar* bar = shown();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->objectName(), "quickDone");
    EXPECT_EQ(bar->title(), "Booked");
    EXPECT_EQ(bar->text(), "Rana · 10:20");
    EXPECT_EQ(bar->findChild<KitText*>(QStringLiteral("quickDoneDetail"))->text(), "Rana · 10:20");
    EXPECT_FALSE(bar->findChild<QWidget*>(QStringLiteral("quickUndo")));
    EXPECT_FALSE(bar->persistent());
    EXPECT_EQ(bar->timer()->interval(), ToastBar::kShowMs);
    EXPECT_TRUE(bar->timer()->isActive());
    pictures::save(host.grab().toImage(), QStringLiteral("quick"), QStringLiteral("done-plain"));

    // An empty detail shows the title alone.
    quick_ui::showDone(&host, QStringLiteral("Paid"), QString());
    bar = shown();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->findChild<KitText*>(QStringLiteral("quickDoneDetail")));
}

TEST_F(QuickDone, UndoRunsOnceAndTheNoticeStaysUntilActedOn) {
    int undone = 0;
    quick_ui::showDone(&host, QStringLiteral("Booked"), QStringLiteral("Rana"), [&undone] { ++undone; });
    QPointer<ToastBar> bar = shown();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->persistent());
    EXPECT_EQ(bar->timer()->interval(), ToastBar::kUndoMs);
    EXPECT_FALSE(bar->timer()->isActive());
    pictures::save(host.grab().toImage(), QStringLiteral("quick"), QStringLiteral("done-undo"));
    QWidget* undo = bar->findChild<QWidget*>(QStringLiteral("quickUndo"));
    ASSERT_TRUE(undo);
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
    EXPECT_EQ(undone, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

TEST_F(QuickDone, ASecondNoticeReplacesTheFirstAtOnce) {
    int undone = 0;
    quick_ui::showDone(&host, QStringLiteral("First"), QString(), [&undone] { ++undone; });
    QPointer<ToastBar> first = host.findChild<ToastBar*>(QStringLiteral("quickDone"));
    quick_ui::showDone(&host, QStringLiteral("Second"), QString());
    // Gone for the user before the event loop runs again.
    ASSERT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(host.findChild<ToastBar*>(QStringLiteral("quickDone"))->title(), "Second");
    dialogs::toast(&host, QStringLiteral("Saved"));
    EXPECT_FALSE(host.findChild<ToastBar*>(QStringLiteral("quickDone")));
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->text(), "Saved");
    EXPECT_EQ(undone, 0);
    // No window, nothing shown and no failure.
    quick_ui::showDone(nullptr, QStringLiteral("Lost"), QString());
}

TEST_F(QuickDone, AnUndoBelongsToItsScreenAndGoesWhenAnotherScreenIsShown) {
    // The screens of a navigator in the window: the one that booked and whatever is opened over it.
    auto* nav = new Nav(&host);
    nav->resize(host.size());
    nav->show();
    auto* booking = new QWidget;
    nav->replaceAll(booking);
    struct Case {
        const char* name;
        bool pushOver;  // another screen over the booking one, else the booking screen closed
    };
    for (const Case& c :
         {Case{"a visit or print page opened over it", true}, Case{"its screen closed", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.pushOver) {
            // A screen of its own that books and is then left.
            QCoro::Task<QVariant> shown = nav->push(new QWidget);
            Q_UNUSED(shown);
        }
        QWidget* from = nav->top();
        auto* inside = new QWidget(from);
        int undone = 0;
        quick_ui::showDone(inside, QStringLiteral("Booked"), QStringLiteral("Rana · 10:20"),
                           [&undone] { ++undone; });
        QPointer<ToastBar> bar = shown();
        ASSERT_TRUE(bar);
        QPointer<QWidget> undo = bar->findChild<QWidget*>(QStringLiteral("quickUndo"));
        ASSERT_TRUE(undo);
        if (c.pushOver) {
            QCoro::Task<QVariant> over = nav->push(new QWidget);
            Q_UNUSED(over);
        } else {
            nav->pop();
        }
        // Gone for the user at once, and its Undo with it.
        EXPECT_TRUE(bar.isNull() || !bar->isVisible());
        if (undo) QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
        EXPECT_FALSE(shown());
        EXPECT_TRUE(bar.isNull());
        // Coming back to the screen does not bring it back.
        if (c.pushOver) nav->pop();
        EXPECT_FALSE(shown());
        EXPECT_EQ(undone, 0);
    }
}

TEST(QuickJoins, OnlyItemsWithVisibleTextAreJoinedAsTheyWereGiven) {
    const QStringList items{QStringLiteral("Rana "), QStringLiteral("  "), QString(), QStringLiteral("30"),
                            QStringLiteral(" 0944")};
    EXPECT_EQ(quick_ui::joinNonEmpty(items), QStringLiteral("Rana ، 30،  0944"));
    EXPECT_EQ(quick_ui::joinDotPlain(items), QStringLiteral("Rana  · 30 ·  0944"));
    EXPECT_EQ(quick_ui::joinDotPlain({QString(), QStringLiteral(" ")}), QString());
}
