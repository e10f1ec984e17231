/*
 * Builds a ListRow from its parts, gives it a width, and checks where the pieces land, how tall
 * the subtitle grows, and what clicks, the space key and a rebuild do. makeRow returns the row
 * together with the avatar and the amount placed in it, so that a test can ask for their
 * rectangles. layOut has to run before geometry is read, because it sizes and shows the row and
 * lets pending events finish.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The caller owns row and wraps it in a unique_ptr. avatar and end are handed over to the row with
// its parts, so they are not deleted separately and must not be used once the row is gone.
struct MadeRow {
    ListRow* row;
    QWidget* avatar;
    QWidget* end;
};

MadeRow makeRow(QString subtitle, int subtitleLines, std::function<void()> onTap = {}) {
    ListRowParts parts;
    auto* avatar = new InitialsAvatar(QStringLiteral("Sam Lee"), QStringLiteral("s"), 40);
    auto* end = new KitText(QStringLiteral("120"), [] { return T::semi(14); });
    end->setWrap(false);
    parts.avatar = avatar;
    parts.title = QStringLiteral("Sam Lee");
    parts.titleStyle = [] { return T::semi(14); };
    parts.subtitle = std::move(subtitle);
    parts.subtitleStyle = [] { return T::reg(12, C::muted()); };
    parts.subtitleLines = subtitleLines;
    parts.trailing = {end};
    parts.onTap = std::move(onTap);
    return {new ListRow(std::move(parts)), avatar, end};
}

// Lays the row out at the width, as high as it asks to be.
void layOut(ListRow& row, int width, Qt::LayoutDirection dir) {
    row.setLayoutDirection(dir);
    row.resize(width, row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height());
    row.show();
    // Showing the row queues layout work; running the events here settles the children's
    // rectangles before a test reads them.
    QApplication::processEvents();
}

}  // namespace

TEST(ListRowLayout, AvatarLeadsAndTheTrailingPartEndsInEitherDirection) {
    for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(dir == Qt::LeftToRight ? "left to right" : "right to left");
        MadeRow made = makeRow(QStringLiteral("12 years · 0944"), 1);
        std::unique_ptr<ListRow> owner(made.row);
        layOut(*made.row, 360, dir);
        const QRect avatar = made.avatar->geometry();
        const QRect end = made.end->geometry();
        const QRect title = made.row->titleText()->geometry();
        if (dir == Qt::LeftToRight) {
            EXPECT_EQ(avatar.left(), 0);
            // QRect::right() is left + width - 1, so the last column of a row 360 wide is 359.
            EXPECT_EQ(end.right(), 359);
            EXPECT_GT(title.left(), avatar.right());
            EXPECT_LT(title.right(), end.left());
        } else {
            EXPECT_EQ(avatar.right(), 359);
            EXPECT_EQ(end.left(), 0);
            EXPECT_LT(title.right(), avatar.left());
            EXPECT_GT(title.left(), end.right());
        }
        // The subtitle sits under the title, in the same column.
        const QRect sub = made.row->subtitleText()->geometry();
        EXPECT_GT(sub.top(), title.bottom());
        // Compares the edge where reading starts: left edges in a left-to-right row, right edges
        // in a right-to-left one.
        EXPECT_EQ(dir == Qt::LeftToRight ? sub.left() : sub.right(),
                  dir == Qt::LeftToRight ? title.left() : title.right());
    }
}

TEST(ListRowLayout, TheSubtitleKeepsToItsLines) {
    const QString longText = QStringLiteral("a subtitle long enough to need several lines at this width, ") +
                             QStringLiteral("and then some more words so that it would need a fourth");
    struct Case {
        int lines;
        int shownLines;  // at the narrow width
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}};
    // Measured from a one-letter text of the subtitle's size, so the limits below follow the font
    // in use instead of fixed pixel counts.
    const int oneLine = KitText(QStringLiteral("x"), [] { return T::reg(12); }).sizeHint().height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        MadeRow made = makeRow(longText, c.lines);
        std::unique_ptr<ListRow> owner(made.row);
        layOut(*made.row, 240, Qt::LeftToRight);
        const int height = made.row->subtitleText()->height();
        // One pixel is allowed for rounding. With a line of 16 and two lines shown, the height
        // must be at least 31 and less than 48.
        EXPECT_GE(height, c.shownLines * oneLine - 1);
        EXPECT_LT(height, (c.shownLines + 1) * oneLine);
    }
}

TEST(ListRowLayout, WithoutASubtitleTheTitleStandsAlone) {
    MadeRow made = makeRow(QString(), 1);
    std::unique_ptr<ListRow> owner(made.row);
    // An empty subtitle gives a null pointer rather than an empty text widget, so code using
    // subtitleText() has to check it.
    EXPECT_EQ(made.row->subtitleText(), nullptr);
    EXPECT_EQ(made.row->findChildren<KitText*>().size(), 2);  // the title and the trailing amount
}

TEST(ListRowTap, OnlyARowWithAnActionTakesTaps) {
    int taps = 0;
    MadeRow inert = makeRow(QStringLiteral("sub"), 1);
    MadeRow live = makeRow(QStringLiteral("sub"), 1, [&taps] { ++taps; });
    std::unique_ptr<ListRow> inertOwner(inert.row), liveOwner(live.row);
    layOut(*inert.row, 300, Qt::LeftToRight);
    layOut(*live.row, 300, Qt::LeftToRight);
    EXPECT_FALSE(inert.row->tappable());
    QTest::mouseClick(inert.row, Qt::LeftButton, {}, inert.row->rect().center());
    EXPECT_EQ(taps, 0);
    ASSERT_TRUE(live.row->tappable());
    // A tap on the title reaches the row, as a user's would.
    KitText* title = live.row->titleText();
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_EQ(taps, 1);
    // taps runs on from the click, so 2 means the space key triggered the action exactly once
    // more.
    QTest::keyClick(live.row, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
}

TEST(ListRowStyle, ARebuildMeasuresTheTextsAgain) {
    double size = 12;
    ListRowParts parts;
    parts.title = QStringLiteral("Sam Lee");
    // Captures size by reference, so the new value takes effect when the row calls this function
    // again. size is declared before the row and therefore outlives it.
    parts.titleStyle = [&size] { return T::semi(size); };
    ListRow row(std::move(parts));
    layOut(row, 300, Qt::LeftToRight);
    const int before = row.sizeHint().height();
    size = 24;
    rebuildAll(&row, true);
    // Lets layout requests posted by the rebuild run before the new size hint is read.
    QApplication::processEvents();
    EXPECT_GT(row.sizeHint().height(), before);
}
