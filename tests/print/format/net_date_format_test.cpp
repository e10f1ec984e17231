/*
 * Checks date text in both directions: netFormatDate writes a date by a .NET-style pattern, and
 * netParseDate reads text back. One fixed sample date runs through the pattern table, and separate
 * tests take midnight, noon, unknown patterns and an invalid date. The parsing tests share a
 * fixture that pins the clock, because text holding only a time takes its day from there. Bad
 * patterns throw, while unreadable text gives an empty optional. The last test feeds the
 * formatter's output to the parser.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "print/format/net_date_format.h"

namespace {

// Friday 5 January 2024 at 14:05:09.120.
QDateTime sample() {
    // Day and month are single digits to show padding, the hour is past noon to tell 12-hour from
    // 24-hour output, and the milliseconds end in zero to show trimming.
    return QDateTime(QDate(2024, 1, 5), QTime(14, 5, 9, 120));
}

struct DateCase {
    const char* format;
    const char* text;
};

class DateFormat : public testing::TestWithParam<DateCase> {};

TEST_P(DateFormat, WritesEnglishInvariantText) {
    EXPECT_EQ(netFormatDate(sample(), QString::fromUtf8(GetParam().format)),
              QString::fromUtf8(GetParam().text));
}

// A lone letter is a standard pattern, so "d" gives 01/05/2024, and a leading % makes it a custom
// specifier, so "%d" gives 5. Empty text acts as "G". Lower-case f keeps trailing zeros and
// upper-case F drops them (120 against 12), and nine f's still write seven digits. Here zzz and K
// write nothing, which leaves their two spaces. An unclosed quote runs to the end, a final
// backslash vanishes, and a letter without meaning, such as g in a longer pattern, is copied.
INSTANTIATE_TEST_SUITE_P(
    Table, DateFormat,
    testing::Values(
        // standard patterns
        DateCase{"d", "01/05/2024"}, DateCase{"D", "Friday, 05 January 2024"},
        DateCase{"f", "Friday, 05 January 2024 14:05"}, DateCase{"F", "Friday, 05 January 2024 14:05:09"},
        DateCase{"g", "01/05/2024 14:05"}, DateCase{"G", "01/05/2024 14:05:09"},
        DateCase{"", "01/05/2024 14:05:09"}, DateCase{"m", "January 05"}, DateCase{"M", "January 05"},
        DateCase{"s", "2024-01-05T14:05:09"}, DateCase{"t", "14:05"}, DateCase{"T", "14:05:09"},
        DateCase{"u", "2024-01-05 14:05:09Z"}, DateCase{"y", "2024 January"}, DateCase{"Y", "2024 January"},
        DateCase{"o", "2024-01-05T14:05:09.1200000"}, DateCase{"O", "2024-01-05T14:05:09.1200000"},
        DateCase{"r", "Fri, 05 Jan 2024 14:05:09 GMT"}, DateCase{"R", "Fri, 05 Jan 2024 14:05:09 GMT"},
        // custom specifiers
        DateCase{"hh:mm tt", "02:05 PM"}, DateCase{"h:mm t", "2:05 P"}, DateCase{"yy", "24"},
        DateCase{"yyy", "2024"}, DateCase{"yyyyy", "02024"}, DateCase{"ddd, dd MMM", "Fri, 05 Jan"},
        DateCase{"dddddd MMMMM", "Friday January"}, DateCase{"d/M/yyyy", "5/1/2024"},
        DateCase{"H:m:s", "14:5:9"}, DateCase{"fff", "120"}, DateCase{"FFF", "12"}, DateCase{"ff", "12"},
        DateCase{"fffffffff", "1200000"}, DateCase{"FFFFFFF", "12"},
        DateCase{"yyyy-MM-dd zzz K", "2024-01-05  "},
        // single specifiers, quotes and escapes
        DateCase{"%d", "5"}, DateCase{"%M", "1"}, DateCase{"%y", "24"}, DateCase{"%h", "2"},
        DateCase{"%t", "P"}, DateCase{"HH\\h mm", "14h 05"}, DateCase{"'day' d", "day 5"},
        DateCase{"\"at\" HH", "at 14"}, DateCase{"HH 'x", "14 x"}, DateCase{"HH\\", "14"},
        DateCase{"HH%mm", "1405"}, DateCase{"yyyy.MM g", "2024.01 g"}));

TEST(NetFormatDate, ClockEdges) {
    const QDateTime midnight(QDate(2005, 3, 7), QTime(0, 0));
    // On the 12-hour clock both hour 0 and hour 12 are written as 12, and only the AM or PM mark
    // tells them apart.
    EXPECT_EQ(netFormatDate(midnight, "h tt"), "12 AM");
    EXPECT_EQ(netFormatDate(midnight.addSecs(12 * 3600), "h tt"), "12 PM");
    EXPECT_EQ(netFormatDate(midnight.addSecs(11 * 3600 + 59 * 60), "hh:mm tt"), "11:59 AM");
    EXPECT_EQ(netFormatDate(midnight, "%y"), "5");
    EXPECT_EQ(netFormatDate(midnight, "F"), "Monday, 07 March 2005 00:00:00");
    // With zero milliseconds FFF writes nothing, but the dot before it is plain text and stays.
    EXPECT_EQ(netFormatDate(midnight, "ss.FFF"), "00.");
    EXPECT_EQ(netFormatDate(QDateTime(QDate(2024, 12, 29), QTime(9, 0)), "dddd dd MMMM"),
              "Sunday 29 December");
}

TEST(NetFormatDate, UnknownStandardPatternThrows) {
    // A lone % has no specifier after it, and z is refused by itself although zzz is accepted
    // inside a longer pattern.
    for (const char* format : {"x", "Q", "%", "z"}) {
        EXPECT_THROW(netFormatDate(sample(), format), NetFormatException) << format;
    }
    try {
        netFormatDate(sample(), "q");
        ADD_FAILURE();
    } catch (const NetFormatException& e) {
        EXPECT_EQ(e.format(), "q");
    }
}

TEST(NetFormatDate, InvalidDateGivesEmptyText) {
    EXPECT_EQ(netFormatDate(QDateTime(), "dddd MMMM"), "");
}

class ParseDate : public testing::Test {
  protected:
    void SetUp() override {
        // The source is shared beyond this fixture, so TearDown hands over an empty one to keep
        // the fixed time out of later tests. Only the day is borrowed from it: "7:05" becomes 10
        // March at 7:05, and 16:30 is not used.
        Clock::setSource([] { return QDateTime(QDate(2024, 3, 10), QTime(16, 30)); });
    }
    void TearDown() override { Clock::setSource({}); }
};

TEST_F(ParseDate, AcceptsTheThreeForms) {
    // Slashes mean month first, dashes mean year first, and a time may stand alone. After a date,
    // surplus minutes and seconds carry over: 10:75 becomes 11:15, and 10:59:75 becomes 11:00:15.
    // Blanks around the text are ignored and fractions of a second are dropped.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2/29/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"7:05", QDateTime(QDate(2024, 3, 10), QTime(7, 5))},
        {"23:59:59", QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59))},
        {"2024-01-05", QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {"2024-1-5 14:05", QDateTime(QDate(2024, 1, 5), QTime(14, 5))},
        {"  2024-01-05T14:05:09.1234567 ", QDateTime(QDate(2024, 1, 5), QTime(14, 5, 9))},
        {"2024-01-05 10:75", QDateTime(QDate(2024, 1, 5), QTime(11, 15))},
        {"2024-01-05 10:59:75", QDateTime(QDate(2024, 1, 5), QTime(11, 0, 15))},
        {"1/5/2024 14:05:09", QDateTime(QDate(2024, 1, 5), QTime(14, 5, 9))},
        {"12/31/1999 23:59", QDateTime(QDate(1999, 12, 31), QTime(23, 59))},
    };
    for (const auto& c : cases) {
        const auto got = netParseDate(c.text);
        // The value is dereferenced next, so an empty result has to end the test here.
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
        // QDateTime equality compares moments, so a UTC result could pass the check above on a
        // machine running in UTC; the time spec is therefore checked separately.
        EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.text;
    }
}

TEST_F(ParseDate, RefusesDaysAndTimesThatDoNotExist) {
    // Carrying stops at the end of the day: 23:60 would reach 24:00 and is refused, although 10:75
    // is accepted. A time without a date does not carry at all, so 7:60 and 7:05:60 fail. Year,
    // month and day zero are refused, as are an hour without minutes and a year-first date with
    // slashes.
    for (const char* text : {"2024-02-30",
                             "13/01/2024",
                             "24:00",
                             "2023-02-29",
                             "2024-01-32",
                             "2024-00-10",
                             "2024-01-05 24:00",
                             "2024-01-05 23:60",
                             "12/31/2024 23:59:60",
                             "7:05:60",
                             "7:60",
                             "0/5/2024",
                             "2/0/2024",
                             "0000-01-01",
                             "2024/01/05",
                             "2024-01-05T14",
                             "",
                             "  ",
                             "today",
                             "5.1.2024"}) {
        EXPECT_FALSE(netParseDate(text).has_value()) << text;
    }
}

TEST_F(ParseDate, ReadsBackItsOwnFormats) {
    // There are no milliseconds here because "s" and "G" do not write them and the parser drops
    // them, so they could not survive the round trip.
    const QDateTime at(QDate(2024, 1, 5), QTime(14, 5, 9));
    for (const char* format : {"s", "G", "yyyy-MM-dd HH:mm:ss", "o"}) {
        EXPECT_EQ(netParseDate(netFormatDate(at, format)), at) << format;
    }
}

}  // namespace
