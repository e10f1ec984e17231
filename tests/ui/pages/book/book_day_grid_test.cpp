/*
 * Checks the day view of the booking page: column widths, appointment blocks, free cells, column
 * heads and the mirrored layout. Each test gives the grid a day, opening hours, targets and
 * appointments, lets it settle, then looks up its parts by object name. Rows stand for 20 minutes
 * and are 44 pixels high, with 09:00 in row 0, and most expected positions follow from that. The
 * fixture's clock decides which cells are still free, so tests that move it must do so before or
 * after show() with care.
 */
#include "ui/pages/book/book_day_grid.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/text/format.h"
#include "ui/event_loop.h"
#include "ui/pages/book/book_block.h"
#include "ui/pages/book/book_grid_fixture.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/free_cells.h"
#include "ui/pages/book/head_text.h"
#include "ui/pages/book/time_column.h"

namespace {

class BookDayGridTest : public BookGridTest {
  protected:
    // May be called more than once in a test: the same grid takes the new input, while the lists
    // of taps go on growing.
    void show(const QList<QuickTarget>& targets, const QList<MedAppt>& appts, bool canBook = true,
              const QDate& day = kSunday, const QString& days = QStringLiteral("1111110")) {
        grid.resize(700, 520);
        grid.setHandlers(
            [this](const MedAppt& first, const QList<MedAppt>& group) {
                // Records the first appointment's id and the size of its group, so "long:2" is a
                // block standing for two.
                tapped << first.Id + ":" + QString::number(group.size());
            },
            [this](const QDateTime& start, const QuickTarget& t) {
                freed << format::hm(start) + "@" + book_views::targetKey(t);
            });
        grid.setInput({day, hours(days), targets, appts, canBook});
        grid.show();
        settle(&grid);
    }
    template <typename W>
    W* find(const QString& name) {
        return grid.findChild<W*>(name);
    }
    // Free cells are painted on a layer and are not widgets, so they are found through free_cells
    // and not with find().
    std::optional<free_cells::Cell> freeCell(const QString& name) { return free_cells::find(&grid, name); }

    BookDayGrid grid;
    QStringList tapped;
    QStringList freed;
};

}  // namespace

TEST_F(BookDayGridTest, ColumnsShareTheWidthBetween180And600) {
    struct Case {
        int targets;
        double width;
        bool wide;
    };
    // The 64 pixels of the time column come off the 700 first, leaving 636. One column would get
    // 636 and is held to 600, three get 212 each, and six would get 106 and are raised to 180.
    const Case cases[] = {{1, 600, false}, {3, 212, false}, {6, 180, true}};
    for (const Case& c : cases) {
        QList<QuickTarget> targets;
        for (int i = 0; i < c.targets; ++i) targets << doctor(QStringLiteral("doc") + QString::number(i));
        show(targets, {});
        EXPECT_DOUBLE_EQ(grid.columnWidth(), c.width) << c.targets;
        EXPECT_EQ(grid.wide(), c.wide) << c.targets;
        auto* sideways = find<QScrollArea>("bookDaySideways");
        ASSERT_TRUE(sideways);
        // Six columns need 6 × 180 + 64 = 1144 pixels, more than the grid has, so the content
        // scrolls sideways; otherwise it fills the 700.
        EXPECT_EQ(sideways->widget()->minimumWidth(), c.wide ? 180 * 6 + 64 : 700) << c.targets;
        EXPECT_EQ(find<QWidget>("bookCol-d:doc0")->width(), static_cast<int>(c.width)) << c.targets;
    }
    keep(&grid, "day-six-targets");
}

TEST_F(BookDayGridTest, BlocksSpanTheSlotsTheyOverlapAndGatherTheOthers) {
    // a2 starts at 12:10, inside the slot of a1. "inside" starts at 14:25, in the slot from 14:20
    // that the 40-minute one also covers. The last one has status 5, which counts as cancelled.
    show({doctor(), lab()},
         {appt("a1", on(kSunday, 12, 0)), appt("a2", on(kSunday, 12, 10)),  // one slot, two starts
          appt("zero", on(kSunday, 13, 0), 0), appt("long", on(kSunday, 14, 0), 40),
          appt("inside", on(kSunday, 14, 25)),  // starts in the long one's second row
          appt("gone", on(kSunday, 15, 0), 20, 5)});
    auto* first = find<BookBlock>("bk-a1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->badge(), "+1");
    EXPECT_FALSE(find<BookBlock>("bk-a2"));
    // A duration of zero still takes one full row, or the block could not be seen or tapped.
    EXPECT_EQ(find<BookBlock>("bk-zero")->height(), 44);
    auto* longOne = find<BookBlock>("bk-long");
    EXPECT_EQ(longOne->height(), 88);
    EXPECT_EQ(longOne->badge(), "+1");
    EXPECT_FALSE(find<BookBlock>("bk-inside"));
    EXPECT_FALSE(find<BookBlock>("bk-gone"));
    EXPECT_FALSE(freeCell("free-d:omar-14:20"));  // taken by the 40-minute one
    EXPECT_TRUE(freeCell("free-d:omar-15:00"));   // the cancelled one frees its slot
    EXPECT_EQ(find<BookBlock>("bk-a1")->firstLine(), "12:00 Patient a1");
    EXPECT_EQ(find<BookBlock>("bk-a1")->secondLine(), "Examination");

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // The block also answers to the keyboard, and passes on its whole group, not just the
    // appointment it shows.
    QCoreApplication::sendEvent(longOne, &space);
    EXPECT_EQ(tapped, QStringList({"long:2"}));
    // The free cells' layer lies under the column's blocks: a click on a block reaches the block.
    const QPoint onFirst = first->mapTo(&grid, first->rect().center());
    EXPECT_EQ(grid.childAt(onFirst), first);
    keep(&grid, "day-blocks");
}

TEST_F(BookDayGridTest, FreeCellsAreOfferedOnlyWhileTheirSlotLastsAndWithTheBookRight) {
    show({doctor(), lab()}, {});
    EXPECT_FALSE(freeCell("free-d:omar-10:40"));  // ended at 11:00
    const std::optional<free_cells::Cell> current = freeCell("free-d:omar-11:00");
    ASSERT_TRUE(current);  // in progress until 11:20
    EXPECT_EQ(current->label, "Book with Dr omar 11:00");
    // 11:00 is six slots after 09:00, so the row starts at 6 × 44 = 264. The cell is set in by 2
    // pixels above and below and by 4 at each side: 266 from the top, 40 high, 310 wide.
    EXPECT_EQ(current->rect, QRect(4, 6 * 44 + 2, 318 - 8, 40));  // two columns of (700 - 64) ÷ 2
    EXPECT_EQ(QAccessible::queryAccessibleInterface(current->layer)->childCount(),
              current->layer->painter().cells.size());
    EXPECT_EQ(freeCell("free-s:lab-16:40")->label, "Book with Laboratory 16:40");
    // The day ends at 17:00, so 16:40 is the last slot that can start.
    EXPECT_FALSE(freeCell("free-d:omar-17:00"));
    free_cells::tap(&grid, "free-d:omar-11:00");
    EXPECT_EQ(freed, QStringList({"11:00@d:omar"}));
    // A tap on a row without a free cell books nothing.
    const QPoint ended = current->layer->mapTo(&grid, QPoint(100, 5 * 44 + 22));
    QTest::mouseClick(grid.childAt(ended), Qt::LeftButton, {}, grid.childAt(ended)->mapFrom(&grid, ended));
    EXPECT_EQ(freed.size(), 1);

    // The grid was drawn before the slot ended: a late tap books nothing.
    setNow(QDateTime(kSunday, QTime(11, 20)));
    // The cell is still drawn, so the time has to be checked again on the tap.
    free_cells::tap(&grid, "free-d:omar-11:00");
    EXPECT_EQ(freed.size(), 1);

    show({doctor(), lab()}, {}, false);
    EXPECT_EQ(free_cells::count(&grid), 0);
    // The head still names the first free slot when the user may not book; the right only affects
    // the cells.
    EXPECT_EQ(BookDayGrid::headCaption(grid.input(), doctor(), now_), "0 appointments · first free 11:20");
}

TEST_F(BookDayGridTest, TheGridFollowsTheClockEachMinute) {
    // The next minute begins 200 ms after this time, just before the 11:00 slot ends.
    setNow(QDateTime(kSunday, QTime(11, 19, 59, 800)));
    show({doctor()}, {});
    ASSERT_TRUE(freeCell("free-d:omar-11:00"));
    setNow(QDateTime(kSunday, QTime(11, 20, 0, 100)));
    // Nothing is set on the grid after the clock moves, so the cell can only vanish if the grid
    // refreshes itself.
    EXPECT_TRUE(ui_test::inEventLoop([] {}, [this] { return !freeCell("free-d:omar-11:00"); }));
    EXPECT_TRUE(freeCell("free-d:omar-11:20"));
}

TEST_F(BookDayGridTest, TheNowBadgeCoversTheHourLabelItFallsOn) {
    setNow(QDateTime(kSunday, QTime(11, 0)));
    show({doctor()}, {});
    EXPECT_TRUE(nowLineAboveTimeColumn(&grid));
}

TEST_F(BookDayGridTest, HeadsCountLiveAppointmentsAndNameTheFirstFreeSlot) {
    // The third has status 5: it is left out of the count, and its 12:00 slot is open again.
    const QList<MedAppt> appts{appt("a", on(kSunday, 11, 0), 40), appt("b", on(kSunday, 11, 40)),
                               appt("c", on(kSunday, 12, 0), 20, 5)};
    const BookDayInput input{kSunday, hours(), {doctor(), lab()}, appts, true};
    // 11:00 and 11:20 are the 40-minute one's, 11:40 the next: the first free is 12:00.
    EXPECT_EQ(BookDayGrid::headCaption(input, doctor(), now_), "2 appointments · first free 12:00");
    EXPECT_EQ(BookDayGrid::headCaption(input, lab(), now_), "0 appointments · first free 11:00");
    // The day before has no slot left to offer, so the caption drops the "first free" part; the
    // lab shows "Department" in its place and a doctor nothing.
    const BookDayInput saturday{kSunday.addDays(-1), hours(), {lab()}, {}, true};
    EXPECT_EQ(BookDayGrid::headCaption(saturday, lab(), now_), "0 appointments · Department");
    EXPECT_EQ(BookDayGrid::headCaption(saturday, doctor(), now_), "0 appointments");
}

// Six narrow columns: each head's caption ("1er créneau libre 11:00") reads whole, on two lines.
TEST_F(BookDayGridTest, HeadCaptionsReadWholeInNarrowColumns) {
    for (const char* lang : {"ar", "en", "fr"}) {
        page_shots::useLanguage(lang);
        QList<QuickTarget> targets;
        for (int i = 0; i < 6; ++i) targets << doctor(QStringLiteral("doc") + QString::number(i));
        // A new grid for each language, so its texts are made after the switch.
        BookDayGrid shown;
        shown.resize(700, 520);
        shown.setInput({kSunday, hours(), targets, {appt("a", on(kSunday, 11, 40))}, true});
        shown.show();
        settle(&shown);
        const QList<HeadText*> heads = shown.findChildren<HeadText*>();
        ASSERT_EQ(heads.size(), 6) << lang;
        for (HeadText* head : heads)
            EXPECT_FALSE(head->captionCut()) << lang << " " << head->caption().toStdString();
        keep(&shown, "day-six-heads");
    }
}

TEST_F(BookDayGridTest, AClosedDayWithoutLiveAppointmentsIsADayOff) {
    // The coming Saturday, not the last one, so the missing free cells come from the closed day
    // and not from the time having passed.
    const QDate saturday = kSunday.addDays(6);
    // A cancelled appointment does not keep a closed day open.
    show({doctor()}, {appt("x", on(saturday, 10, 0), 20, 5)}, true, saturday);
    EXPECT_TRUE(grid.dayOff());
    ASSERT_TRUE(find<QWidget>("bookDayOff"));
    keep(&grid, "day-off");

    // A live one does: the columns are drawn so that it can be seen, but the closed day still
    // offers no cell.
    show({doctor()}, {appt("y", on(saturday, 10, 0))}, true, saturday);
    EXPECT_FALSE(grid.dayOff());
    EXPECT_TRUE(find<BookBlock>("bk-y"));
    EXPECT_EQ(free_cells::count(&grid), 0);
}

TEST_F(BookDayGridTest, InArabicTheTimeColumnStandsOnTheRightAndReadsLeftToRight) {
    for (const char* lang : {"en", "ar", "fr"}) {
        page_shots::useLanguage(lang);
        BookDayGrid shown;
        shown.resize(700, 520);
        shown.setInput({kSunday,
                        hours(),
                        {doctor(), lab()},
                        {appt("a", on(kSunday, 11, 40)), appt("w", on(kSunday, 12, 0), 20, 1)},
                        true});
        shown.show();
        settle(&shown);
        auto* times = shown.findChild<TimeColumn*>();
        ASSERT_TRUE(times);
        // The position of the time column is relative to its parent, so the parent's width is the
        // one to measure against, not the grid's.
        const int body = times->parentWidget()->width();
        // In Arabic the 64 pixel column ends at the right edge; in the other two languages it
        // starts at 0.
        EXPECT_EQ(times->x(), QString(lang) == "ar" ? body - 64 : 0) << lang;
        EXPECT_EQ(times->labels().value(0), "09:00") << lang;
        // Labels are keyed by row, and three rows of 20 minutes make an hour. Rows between full
        // hours, such as row 1, have none.
        EXPECT_EQ(times->labels().value(3), "10:00") << lang;
        EXPECT_FALSE(times->labels().contains(1)) << lang;
        keep(&shown, "day-grid");
    }
}
