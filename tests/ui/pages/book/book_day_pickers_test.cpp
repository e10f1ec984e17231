/*
 * Drives the month calendar and the week strip of the booking page and checks what they show and
 * report. Static helpers such as offsetOf, DayCellLook::of and linesOf are checked on plain
 * values, while live widgets get setInput and then key presses, with lambdas collecting the
 * reported dates and month steps. Weeks run from Saturday to Friday throughout, and the default
 * hours close Saturdays. Texts and icons depend on the current language, so a test that switches
 * it sets the input again before looking at the widget.
 */
#include <QGridLayout>
#include <QKeyEvent>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/book/book_grid_fixture.h"
#include "ui/pages/book/day_cell_look.h"
#include "ui/pages/book/day_pill_parts.h"
#include "ui/pages/book/month_calendar.h"
#include "ui/pages/book/short_day_name.h"
#include "ui/pages/book/week_strip.h"

namespace {

class BookDayPickersTest : public BookGridTest {
  protected:
    // The grid position of a day's cell: row 0 holds the weekday captions.
    static std::pair<int, int> placeOf(MonthCalendar& cal, const QDate& day) {
        // A day outside the shown month has no cell, and the result is then {-1, -1}, which can't
        // equal a real place in the grid.
        QWidget* cell = cal.cell(day);
        auto* grid = cell ? cell->parentWidget()->findChild<QGridLayout*>() : nullptr;
        if (!grid) return {-1, -1};
        int row = -1, col = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(cell), &row, &col, &rs, &cs);
        return {row, col};
    }
    static void press(QWidget* w) {
        // A key press without a release is enough to trigger the cells and arrows. sendEvent
        // delivers it before returning, so the handlers' lists can be read straight after.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &space);
    }
};

}  // namespace

TEST_F(BookDayPickersTest, AMonthStartsAfterItsBlanksFromSaturday) {
    struct Case {
        QDate month;
        int blanks;
        int days;
    };
    // The blanks are the days from Saturday to the 1st: a Tuesday, 2 in Qt's numbering, gives (2 +
    // 1) % 7 = 3. Several months are given by a later day, so an offset counted from that day
    // instead of the 1st would fail.
    const Case cases[] = {
        {QDate(2026, 8, 20), 0, 31},  // starts on a Saturday
        {QDate(2026, 5, 1), 6, 31},   // on a Friday
        {QDate(2026, 3, 8), 1, 31},   // on a Sunday
        {QDate(2026, 9, 1), 3, 30},   // on a Tuesday
        {QDate(2028, 2, 10), 3, 29},  // a leap February from a Tuesday
        {QDate(2026, 2, 10), 1, 28},  // from a Sunday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonthCalendar::offsetOf(c.month), c.blanks) << c.month.toString().toStdString();
        MonthCalendar cal;
        cal.setInput({c.month, kSunday, {}, hours()});
        const QDate first(c.month.year(), c.month.month(), 1);
        EXPECT_EQ(placeOf(cal, first), std::make_pair(1, c.blanks));
        // The last day of the month has a cell and the day after it has none, so the blanks around
        // a month don't stand for days of its neighbours.
        EXPECT_TRUE(cal.cell(first.addDays(c.days - 1)));
        EXPECT_FALSE(cal.cell(first.addDays(c.days)));
    }
}

TEST_F(BookDayPickersTest, ShortDayNamesInEachLanguage) {
    struct Case {
        const char* lang;
        QStringList names;  // Saturday to Friday
    };
    const Case cases[] = {
        {"en", {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}},
        {"fr", {"sam", "dim", "lun", "mar", "mer", "jeu", "ven"}},
        {"ar", {"سبت", "أحد", "إثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة"}},
    };
    for (const Case& c : cases) {
        page_shots::useLanguage(c.lang);
        QStringList got;
        // Turns a position in a Saturday-first week into Qt's day number, where Monday is 1: i = 0
        // gives 6, i = 1 gives 7 and i = 2 wraps round to 1.
        for (int i = 0; i < 7; ++i) got << book_views::shortDayName((i + 5) % 7 + 1);
        EXPECT_EQ(got, c.names) << c.lang;
    }
}

TEST_F(BookDayPickersTest, DaysAreMarkedBySelectionTodayClosingAndCounts) {
    const QMap<QString, int> counts{
        {"2026-03-08", 2}, {"2026-03-10", 1}, {"2026-03-14", 3}, {"2026-03-05", 4}};
    struct Case {
        QDate day;
        bool withHours;
        bool selected, today, closed, grey, dot;
        int count;
    };
    const QDate chosen(2026, 3, 10);
    // Grey covers both past and closed days, and a dot needs a count above zero on a day that
    // isn't selected. Selecting a day hides its dot but keeps its count.
    const Case cases[] = {
        {chosen, true, true, false, false, false, false, 1},               // selected: no dot
        {kSunday, true, false, true, false, false, true, 2},               // today, outlined
        {QDate(2026, 3, 5), true, false, false, false, true, true, 4},     // a past working day
        {QDate(2026, 3, 21), true, false, false, true, true, false, 0},    // a closed future day
        {QDate(2026, 3, 14), true, false, false, true, true, true, 3},     // closed, with appointments
        {QDate(2026, 3, 14), false, false, false, false, false, true, 3},  // without hours nothing is closed
        {QDate(2026, 3, 11), true, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const DayCellLook look = DayCellLook::of(
            c.day, chosen, kSunday, counts, c.withHours ? std::optional<WorkHours>(hours()) : std::nullopt);
        const std::string at = c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(look.selected, c.selected) << at;
        EXPECT_EQ(look.today, c.today) << at;
        EXPECT_EQ(look.closed, c.closed) << at;
        EXPECT_EQ(look.grey, c.grey) << at;
        EXPECT_EQ(look.dot, c.dot) << at;
        EXPECT_EQ(look.count, c.count) << at;
    }
}

TEST_F(BookDayPickersTest, TheCalendarReportsDaysAndMonths) {
    MonthCalendar cal;
    QList<QDate> days;
    QList<int> moves;
    cal.setHandlers([&](const QDate& d) { days << d; }, [&](int m) { moves << m; });
    cal.setInput({kSunday, kSunday, {{"2026-03-09", 2}}, hours()});
    // Picking a day adds nothing to the moves, and the arrows add nothing to the days. A move is a
    // step relative to the shown month, -1 or 1, not a month number.
    press(cal.cell(QDate(2026, 3, 31)));
    press(cal.findChild<QWidget*>("calPrev"));
    press(cal.findChild<QWidget*>("calNext"));
    EXPECT_EQ(days, QList<QDate>({QDate(2026, 3, 31)}));
    EXPECT_EQ(moves, QList<int>({-1, 1}));
    EXPECT_EQ(cal.findChild<RoundArrow*>("calPrev")->icon(), 58827);
    cal.resize(320, 380);
    keep(&cal, "calendar");

    page_shots::useLanguage("ar");
    cal.setInput({kSunday, kSunday, {{"2026-03-09", 2}}, hours()});
    // The chevrons point outward in either direction.
    EXPECT_EQ(cal.findChild<RoundArrow*>("calPrev")->icon(), 58828);
    // The two arrows swap icons with the reading direction: the next arrow now bears the number
    // that the previous arrow had in English.
    EXPECT_EQ(cal.findChild<RoundArrow*>("calNext")->icon(), 58827);
    keep(&cal, "calendar");
}

TEST_F(BookDayPickersTest, TheWeekStripShowsCountsADotOrOff) {
    const WeekStripInput input{QDate(2026, 3, 7), kSunday, {{"2026-03-08", 3}, {"2026-03-07", 2}}, hours()};
    EXPECT_EQ(WeekStrip::linesOf(QDate(2026, 3, 8), input), QStringList({"Sun", "8", "3"}));
    EXPECT_EQ(WeekStrip::linesOf(QDate(2026, 3, 9), input), QStringList({"Mon", "9", "·"}));
    // Closing outranks the count: this Saturday has 2 appointments and still reads Off. With the
    // hours reset below, no day counts as closed and the 2 appears.
    EXPECT_EQ(WeekStrip::linesOf(QDate(2026, 3, 7), input), QStringList({"Sat", "7", "Off"}));
    WeekStripInput noHours = input;
    noHours.hours.reset();
    EXPECT_EQ(WeekStrip::linesOf(QDate(2026, 3, 7), noHours), QStringList({"Sat", "7", "2"}));

    WeekStrip strip;
    QList<QDate> days;
    strip.setOnPick([&](const QDate& d) { days << d; });
    strip.setInput(input);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(strip.findChild<QWidget*>("wsDay-" + format::ymd(QDate(2026, 3, 7 + i))));
    press(strip.findChild<QWidget*>("wsDay-2026-03-12"));
    EXPECT_EQ(days, QList<QDate>({QDate(2026, 3, 12)}));
    strip.resize(420, 70);
    for (const char* lang : {"en", "ar", "fr"}) {
        page_shots::useLanguage(lang);
        strip.setInput(input);
        // The band leaves 10 pixels on every side of the strip: 420 + 20 = 440 wide and 70 + 20 =
        // 90 high.
        QWidget band;
        band.setAutoFillBackground(true);
        QPalette pal = band.palette();
        pal.setColor(QPalette::Window, C::deep());
        band.setPalette(pal);
        band.resize(440, 90);
        strip.setParent(&band);
        strip.move(10, 10);
        keep(&band, "week-strip");
        // The strip lives on the stack and outlasts the band. It must leave the band before the
        // band is destroyed, since a QWidget deletes its children and would delete the strip too.
        strip.setParent(nullptr);
    }
}
