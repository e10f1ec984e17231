/*
 * Drives a week grid at fixed widget sizes and checks which days get a column, how wide the
 * columns are, when their rows are built, and what a tap on a day head or a free cell reports.
 * Tests that need no special size or timing go through show(), which sets handlers and input,
 * shows the grid and lets it settle. The handlers append to lists in the fixture, so a test reads
 * its taps back in order. Times are judged against the fixture's clock, which a test may move
 * before showing the grid.
 */
#include "ui/pages/book/book_week_grid.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/text/format.h"
#include "ui/pages/book/book_block.h"
#include "ui/pages/book/book_grid_fixture.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/free_cells.h"
#include "ui/pages/book/free_layer.h"

namespace {

class BookWeekGridTest : public BookGridTest {
  protected:
    static inline const QDate kWeek{2026, 3, 7};  // the Saturday before the held Sunday

    // The days string starts on Sunday although kWeek starts on Saturday: "0111110" opens Monday
    // to Friday, and the last character is the Saturday that comes first in the week.
    void show(const QString& days, const QList<MedAppt>& appts, bool canBook = true) {
        grid.resize(700, 520);
        grid.setHandlers(
            {}, [this](const QDateTime& start, const QuickTarget&) { freed << format::ymdHm(start); },
            [this](const QDate& day) { picked << day; });
        grid.setInput({kWeek, hours(days), doctor(), appts, canBook});
        grid.show();
        settle(&grid);
    }
    // Summed over the columns, so one rebuild of a seven-day grid adds 7.
    int builds() const {
        int n = 0;
        for (WindowedColumn* c : grid.columns()) n += c->_builds();
        return n;
    }

    BookWeekGrid grid;
    QStringList freed;
    QList<QDate> picked;
};

}  // namespace

TEST_F(BookWeekGridTest, TheNowBadgeCoversTheHourLabelItFallsOn) {
    // The time is exactly on the hour, which puts the now line at the height of the 11:00 label.
    setNow(QDateTime(kSunday, QTime(11, 0)));
    show("1111110", {});
    EXPECT_TRUE(nowLineAboveTimeColumn(&grid));
}

TEST_F(BookWeekGridTest, SevenDaysScrollSidewaysAndTheLastStartsAFrameLate) {
    // Not through show(), because the waits have to be read before the grid is on screen.
    grid.resize(700, 520);
    grid.setInput({kWeek, hours("1111111"), doctor(), {}, true});
    // The five-day case below leaves 5 × 127.2 = 636 pixels for columns. Seven days would get
    // about 90.9 each, so they keep 118 and scroll; 636 / 118 is about 5.4, so a sixth column is
    // partly in view.
    EXPECT_DOUBLE_EQ(grid.columnWidth(), 118);
    EXPECT_TRUE(grid.wide());
    EXPECT_EQ(grid.visibleColumns(), 6);
    QList<int> waits;
    for (WindowedColumn* c : grid.columns()) waits << c->waiting();
    EXPECT_EQ(waits, QList<int>({0, 0, 0, 0, 0, 0, 1}));
    grid.show();
    settle(&grid);
    for (WindowedColumn* c : grid.columns()) EXPECT_EQ(c->waiting(), 0);
    keep(&grid, "week-seven-days");

    show("0111110", {});  // Monday to Friday
    EXPECT_EQ(grid.shownDays().size(), 5);
    EXPECT_DOUBLE_EQ(grid.columnWidth(), 127.2);
    EXPECT_FALSE(grid.wide());
    EXPECT_EQ(grid.visibleColumns(), 5);
}

TEST_F(BookWeekGridTest, ADayShowsWhenTheClinicWorksOrALiveAppointmentOfTheTargetFallsOnIt) {
    const QDate friday = kWeek.addDays(6);
    const QDate saturday = kWeek;
    // Saturday stays hidden for two reasons: one appointment has status 5, which does not count as
    // live, and the other belongs to another doctor. Friday is closed but is held open by its live
    // appointment.
    show("1111100", {appt("fri", on(friday, 10, 0)), appt("satGone", on(saturday, 10, 0), 20, 5),
                     appt("other", on(saturday, 11, 0), 20, 0, "lina")});
    QList<QDate> expected;
    for (int i = 1; i <= 6; ++i) expected << kWeek.addDays(i);
    EXPECT_EQ(grid.shownDays(), expected);
    EXPECT_TRUE(grid.findChild<BookBlock*>("bk-fri"));
    // A closed Friday shows its appointment but offers no free slot.
    EXPECT_FALSE(grid.findChild<FreeLayer*>("wkFree-" + format::ymd(friday)));
    auto* monday = grid.findChild<FreeLayer*>("wkFree-" + format::ymd(kWeek.addDays(2)));
    ASSERT_TRUE(monday);
    // An empty Monday offers every row: 24 rows of 20 minutes make eight hours.
    EXPECT_EQ(monday->painter().cells.size(), 24);
    // Sunday is today at 11:05: 10:40 has ended, 11:00 still runs.
    auto* sunday = grid.findChild<FreeLayer*>("wkFree-" + format::ymd(kSunday));
    // Rows count from 09:00, so 11:00 is row 120 / 20 = 6.
    EXPECT_EQ(sunday->painter().cells.firstKey(), 6);

    // With every day closed and only a status 5 appointment, no column is left and a notice takes
    // their place.
    show("0000000", {appt("gone", on(friday, 10, 0), 20, 5)});
    EXPECT_TRUE(grid.shownDays().isEmpty());
    EXPECT_TRUE(grid.findChild<QWidget*>("bookWeekOff"));
}

TEST_F(BookWeekGridTest, ScrollingWithinAPageRebuildsNothing) {
    grid.resize(700, 300);
    grid.setInput({kWeek, hours("1111111"), doctor(), {}, true});
    grid.show();
    settle(&grid);
    QScrollBar* bar = grid.verticalBar();
    ASSERT_TRUE(bar);
    // Makes sure that 360 below can be reached; a scroll bar clamps larger values to its maximum.
    ASSERT_GT(bar->maximum(), 400);
    const int before = builds();
    // The last step is 350, still inside the built rows. Going on to 360 rebuilds each of the
    // seven columns once.
    for (int y = 0; y < 352; y += 7) bar->setValue(y);
    EXPECT_EQ(builds(), before);
    bar->setValue(360);
    EXPECT_EQ(builds(), before + 7);
}

TEST_F(BookWeekGridTest, HeadsAndFreeRowsReportTheirDayAndSlot) {
    show("1111110", {appt("b", on(kSunday.addDays(1), 9, 0))});
    auto* head = grid.findChild<KitTap*>("wkDay-" + format::ymd(kSunday));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->accessibleName(), "Sunday 8 · Today 0 appointments");
    EXPECT_EQ(grid.findChild<KitTap*>("wkDay-2026-03-09")->accessibleName(), "Monday 9 1 appointment");
    // A head must answer the keyboard as it does a tap.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(head, &space);
    EXPECT_EQ(picked, QList<QDate>({kSunday}));

    auto* monday = grid.findChild<FreeLayer*>("wkFree-2026-03-09");
    ASSERT_TRUE(monday);
    EXPECT_FALSE(monday->painter().cells.contains(0));  // the 09:00 appointment's row
    monday->tapRow(1);
    EXPECT_EQ(freed, QStringList({"2026-03-09 09:20"}));
    // A click on a free cell reaches the layer over the column's windowed rows.
    free_cells::tap(&grid, "free-2026-03-09-09:40");
    EXPECT_EQ(freed, QStringList({"2026-03-09 09:20", "2026-03-09 09:40"}));
    EXPECT_EQ(monday->painter().labelOf(1), "Monday 9 09:20");

    // Without the right to book, open days have no free layer at all.
    show("1111110", {}, false);
    EXPECT_TRUE(grid.findChildren<FreeLayer*>().isEmpty());
}

TEST_F(BookWeekGridTest, PicturesInEachLanguage) {
    for (const char* lang : {"en", "ar", "fr"}) {
        page_shots::useLanguage(lang);
        // Made after the language is set, so its texts are built in that language.
        BookWeekGrid shown;
        shown.resize(900, 520);
        shown.setInput({kWeek,
                        hours(),
                        doctor(),
                        {appt("a", on(kSunday, 11, 40), 40), appt("w", on(kSunday.addDays(1), 9, 0), 20, 1),
                         appt("d", on(kSunday.addDays(2), 10, 0), 20, 3)},
                        true});
        shown.show();
        keep(&shown, "week-grid");
    }
}
