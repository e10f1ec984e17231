// The search page of the visit editor: the pause before a search, the newest answer only, Enter on
// the free entry of the query shown, and the quick choices when the field is cleared.
#include <QCoro/QCoroTimer>
#include <QTest>

#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/visit/live_pick_page.h"
#include "ui/tap.h"

namespace {

// A search that answers after `delayMs`, with two labels of the query and its free entry.
struct HeldSearch {
    // A query is noted when its search starts, before any wait, so a test can tell that a search
    // is under way while its answer is still held.
    QStringList asked;
    int delayMs = 0;

    std::function<QCoro::Task<LiveFound>(QString)> fn() {
        // The query is taken by value because it is used again after the wait, when the caller's
        // string may be gone. The lambda keeps a pointer to this object, which therefore has to
        // outlive the searches.
        return [this](QString q) -> QCoro::Task<LiveFound> {
            asked << q;
            // Read once at the start, so changing delayMs afterwards affects later searches only.
            // That is how a slow search can be overtaken by a quick one.
            const int delay = delayMs;
            if (delay > 0) {
                QTimer wait;
                wait.setSingleShot(true);
                wait.start(delay);
                co_await wait;
            }
            // The labels are rows 0, 1 and 2, the free entry being row 2, and the payload is the
            // query itself.
            co_return LiveFound{{q + " one", q + " two", "Free: " + q}, q};
        };
    }
};

}  // namespace

class LivePickTest : public AdminUiTest {
  protected:
    LivePickPage* openPick(QStringList top = {}) {
        LivePickArgs a;
        a.title = "Pick";
        a.hint = "Type";
        a.fieldKey = "pickSearch";
        a.search = held.fn();
        a.top = std::move(top);
        a.topTitle = "Yours";
        page = open(new LivePickPage(std::move(a)));
        return page;
    }
    void typeKeys(const QString& text) {
        // Real key presses change the field one character at a time, which is what the pause
        // before a search has to gather up.
        auto* f = page->findChild<Field*>("pickSearch");
        ASSERT_TRUE(f);
        QTest::keyClicks(f->line(), text);
    }
    std::optional<LivePicked> result() {
        // Empty stands for a page that never closed as well as for one closed without a pick. The
        // finished push is moved out, so this can be asked once for each opened page.
        waitFor([this] { return pushing->isReady(); });
        if (!pushing->isReady()) return std::nullopt;
        return LivePickPage::pickedOf(testing_support::run(std::move(*pushing)));
    }
    HeldSearch held;
    QPointer<LivePickPage> page;
};

TEST_F(LivePickTest, KeysTypedWithinThePauseStartOneSearch) {
    openPick();
    typeKeys("ab");
    EXPECT_TRUE(held.asked.isEmpty()) << "nothing before the pause";
    ASSERT_TRUE(waitFor([this] { return page->shownAnswer().has_value(); }));
    EXPECT_EQ(held.asked, QStringList{"ab"});
    EXPECT_EQ(page->shownQuery(), "ab");
    // Row 1 is "ab two". A pick from the answer has its row in index and -1 in topIndex; a quick
    // choice has it the other way round.
    tapKey("pickRow-1");
    const auto picked = result();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->index, 1);
    EXPECT_EQ(picked->text, "ab");
    EXPECT_EQ(picked->topIndex, -1);
    EXPECT_EQ(std::any_cast<QString>(picked->payload), "ab");
}

TEST_F(LivePickTest, OnlyTheNewestAnswerIsShown) {
    openPick();
    held.delayMs = 400;
    typeKeys("a");
    // The search for "a" must have started with its 400 ms before the delay is cleared, or it too
    // would answer at once.
    ASSERT_TRUE(waitFor([this] { return held.asked.size() == 1; }));
    held.delayMs = 0;
    typeKeys("b");
    ASSERT_TRUE(waitFor([this] { return page->shownQuery() == "ab"; }));
    // 500 ms outlasts the first search's 400, so its answer has had the chance to replace the
    // newer one.
    QTest::qWait(500);
    EXPECT_EQ(page->shownQuery(), "ab") << "the slower, older answer is dropped";
    EXPECT_EQ(page->shownAnswer()->labels.first(), "ab one");
}

TEST_F(LivePickTest, EnterTakesTheFreeEntryOfTheQueryShown) {
    openPick();
    auto* f = page->findChild<Field*>("pickSearch");
    QTest::keyClick(f->line(), Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(nav->top(), page.data()) << "no answer yet: nothing picked";
    typeKeys("cough");
    ASSERT_TRUE(waitFor([this] { return page->shownQuery() == "cough"; }));
    typeKeys(" dry");
    // Enter comes right after the keys, before a search for "cough dry" has answered. The rows on
    // screen still belong to "cough", so its free entry, row 2, is what is taken.
    QTest::keyClick(f->line(), Qt::Key_Return);
    const auto picked = result();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->index, 2);
    EXPECT_EQ(picked->text, "cough");
}

TEST_F(LivePickTest, ClearingBringsTheQuickChoicesBackWithoutASearch) {
    openPick({"J00  Cold", "Tired"});
    EXPECT_TRUE(find("pickTop"));
    held.delayMs = 300;
    typeKeys("x");
    ASSERT_TRUE(waitFor([this] { return held.asked.size() == 1; }));
    auto* f = page->findChild<Field*>("pickSearch");
    QTest::keyClick(f->line(), Qt::Key_Backspace);
    // Long enough for the 300 ms answer to "x" to arrive, and for a search of the emptied field to
    // have started if there were one.
    QTest::qWait(450);
    EXPECT_EQ(held.asked.size(), 1);
    EXPECT_EQ(page->shownQuery(), "") << "the older answer came late and was dropped";
    ASSERT_TRUE(find("pickTop"));
    picture("pick-quick");
    auto* quick = find("pickTop");
    auto* tile = quick->findChild<QWidget*>("quick-1");
    ASSERT_TRUE(tile);
    tap(tile);
    const auto picked = result();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->topIndex, 1);
    EXPECT_EQ(picked->index, -1);
    EXPECT_FALSE(picked->payload.has_value());
}

TEST_F(LivePickTest, BackReturnsNoPickAndEmptyQuickChoicesShowAnEmptyList) {
    openPick();
    EXPECT_FALSE(page->findChild<QWidget*>("pickTop"));
    EXPECT_TRUE(find("pickList"));
    tapKey("header-back");
    EXPECT_FALSE(result());
}
