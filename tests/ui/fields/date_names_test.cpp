/*
 * Compares weekday names, month names and short dates in English, French and Arabic with a clock
 * fixed at 10 March 2026, so the current year is 2026 whenever the tests run. A test picks its
 * language first and then reads texts through the dash functions. Clock, country source and
 * language outlive a single test, so the fixture puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/fields/date_names.h"
#include "ui/pages/page_shots.h"

namespace {
class DateNames : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    }
    void TearDown() override {
        Clock::setSource({});
        dash::setCountrySource({});
    }
    static void lang(const char* code) { testing_support::run(L::setLang(QString::fromLatin1(code))); }
    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};
}  // namespace

// Weekdays count from 1 for Monday to 7 for Sunday. A number outside the range takes the nearer
// end: weekday 0 reads as Monday, month 13 as Dec.
TEST_F(DateNames, WeekdaysAndMonthsAreClamped) {
    lang("en");
    EXPECT_EQ(dash::weekdayName(0), "Monday");
    EXPECT_EQ(dash::weekdayName(8), "Sunday");
    EXPECT_EQ(dash::weekdayName(3), "Wednesday");
    EXPECT_EQ(dash::monthName(13), "Dec");
    EXPECT_EQ(dash::monthName(0), "Jan");
    lang("fr");
    EXPECT_EQ(dash::weekdayName(1), "lundi");
    EXPECT_EQ(dash::monthName(8), u"août"_qs);
}

// A country passed in picks the month set, in lower or upper case. Without one the country source
// decides: April changes its name once the source returns "lb".
TEST_F(DateNames, ArabicMonthSetFollowsTheCountry) {
    lang("ar");
    EXPECT_EQ(dash::monthName(1, QStringLiteral("sy")), u"كانون الثاني"_qs);
    EXPECT_EQ(dash::monthName(1, QStringLiteral("EG")), u"يناير"_qs);
    EXPECT_EQ(dash::monthName(4), u"أبريل"_qs);
    dash::setCountrySource([] { return QStringLiteral("lb"); });
    EXPECT_EQ(dash::monthName(4), u"نيسان"_qs);
    EXPECT_EQ(dash::weekdayName(5), u"الجمعة"_qs);
}

// Passing false or true overrides the year rule in either direction.
TEST_F(DateNames, DayMonthShowsTheYearOnlyOutsideTheCurrentOne) {
    lang("en");
    EXPECT_EQ(dash::dayMonth(QDate(2026, 1, 5)), "Jan 5");
    EXPECT_EQ(dash::dayMonth(QDate(2025, 1, 5)), "Jan 5 2025");
    EXPECT_EQ(dash::dayMonth(QDate(2025, 1, 5), false), "Jan 5");
    EXPECT_EQ(dash::dayMonth(QDate(2026, 1, 5), true), "Jan 5 2026");
    lang("fr");
    EXPECT_EQ(dash::dayMonth(QDate(2026, 1, 5)), "5 janv.");
    // Monday 5 January 2026.
    EXPECT_EQ(dash::weekdayDayMonth(QDate(2026, 1, 5)), "lundi 5 janv.");
    // 2024 is not the clock's year, yet no year appears here, unlike with dayMonth.
    EXPECT_EQ(dash::weekdayDayMonth(QDate(2024, 1, 5)), "vendredi 5 janv.");
    lang("ar");
    EXPECT_EQ(dash::dayMonth(QDate(2026, 12, 25)), u"25 ديسمبر"_qs);
}
