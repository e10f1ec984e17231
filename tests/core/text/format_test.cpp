/*
 * Pins the writing and reading of dates, the arithmetic on days and months, and the formatting of
 * numbers and short texts. Reading is checked against local times that Qt builds from the same
 * fields, in several time zones, because daylight-saving changes make some clock times missing or
 * repeated. Tests that need another zone run their body through one helper that switches the whole
 * process and puts the old zone back. Tests that need a fixed moment set the clock's source, which
 * the fixture clears after each test.
 */
#include "core/text/format.h"

#include <gtest/gtest.h>

#include <time.h>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "core/env/clock.h"

namespace {

// Runs the body with the process in another time zone, on a fresh thread so that the
// per-thread cache of day offsets starts empty and keeps nothing of that zone afterwards.
void inZone(const char* zone, const std::function<void()>& body) {
    // Remembers whether the variable was set at all, since an unset TZ and an empty one do not
    // mean the same to the C library.
    const bool had = qEnvironmentVariableIsSet("TZ");
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    // Joining at once keeps the body inside the zone and keeps what it captured by reference
    // alive. A failed ASSERT returns from the body only, so the lines below still restore the
    // zone.
    std::thread(body).join();
    if (had)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
}

// Builds a local time in whatever zone the process has at the call, so inside a switched zone it
// must be called from the body.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

class FormatTest : public ::testing::Test {
  protected:
    // Runs also when an ASSERT leaves a test early, so a fixed clock cannot leak into the next
    // one.
    void TearDown() override { Clock::setSource({}); }
};

TEST_F(FormatTest, TwoPadsToTwoDigits) {
    // Two is a minimum width, not a limit: 123 stays whole, and -5 already has two characters with
    // its sign.
    const std::vector<std::pair<int, QString>> cases = {
        {7, "07"}, {12, "12"}, {123, "123"}, {0, "00"}, {-5, "-5"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(format::two(n), text) << n;
}

TEST_F(FormatTest, WritesDatesAndTimesWithoutFractionOrZone) {
    // The half second is there to show that it is cut off: the text ends in 07, not 08.
    const QDateTime t = local(2024, 3, 9, 14, 5, 7, 500);
    EXPECT_EQ(format::hm(t), "14:05");
    EXPECT_EQ(format::ymd(t), "2024-03-09");
    EXPECT_EQ(format::iso(t), "2024-03-09T14:05:07");
    EXPECT_EQ(format::ymdHm(t), "2024-03-09 14:05");
    EXPECT_EQ(format::ymdCompact(t), "20240309");
    // Years below 1000 are padded to four digits, which the fixed positions of the compact form
    // need.
    EXPECT_EQ(format::ymd(QDate(987, 1, 2)), "0987-01-02");
    EXPECT_EQ(format::ymdCompact(QDate(987, 11, 2)), "09871102");
    EXPECT_EQ(format::iso(local(2024, 1, 1)), "2024-01-01T00:00:00");
}

TEST_F(FormatTest, WritersReadTheFieldsTheValueHolds) {
    // The UTC fields are written unchanged, with no move to local time and no "Z". Reading this
    // text back would therefore give a local time, not the same instant.
    const QDateTime utc(QDate(2024, 3, 9), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(format::iso(utc), "2024-03-09T23:30:00");
}

TEST_F(FormatTest, InvalidTimesWriteNothing) {
    EXPECT_EQ(format::iso(QDateTime()), "");
    EXPECT_EQ(format::ymd(QDate()), "");
    EXPECT_EQ(format::hm(QDateTime()), "");
    EXPECT_EQ(format::ymdHm(QDateTime()), "");
    EXPECT_EQ(format::ymdCompact(QDateTime()), "");
}

// The expected date and time are fields, not an instant, so the same table holds in any zone the
// process runs in.
struct ParseCase {
    const char* text;
    bool utc;  // the result is an instant in UTC
    QDate date;
    QTime time;
};

// Each accepted form with the fields it gives; zone designators give UTC fields.
const std::vector<ParseCase>& acceptedForms() {
    // An offset is taken away to reach UTC: 07:05 at -0530 is 12:35, and 01:05 at +02 is 23:05 the
    // day before. Fractions are cut to milliseconds, not rounded, so .999999 gives 999 and stays
    // in the same second. 24:00:00 is midnight of the next day.
    static const std::vector<ParseCase> cases = {
        {"2024-03-09", false, {2024, 3, 9}, {0, 0}},
        {"2024-03-09T07:05:00", false, {2024, 3, 9}, {7, 5}},
        {"2024-12-31T23:59:59", false, {2024, 12, 31}, {23, 59, 59}},
        {"2024-03-09 07:05:00", false, {2024, 3, 9}, {7, 5}},
        {"2024-03-09T07:05:00Z", true, {2024, 3, 9}, {7, 5}},
        {"2024-03-09 07:05:00z", true, {2024, 3, 9}, {7, 5}},
        {"2024-03-09T07:05:00+02:00", true, {2024, 3, 9}, {5, 5}},
        {"2024-03-09T07:05:00-0530", true, {2024, 3, 9}, {12, 35}},
        {"2024-03-09T01:05:00+02", true, {2024, 3, 8}, {23, 5}},
        {"2024-03-09 07:05:00 Z", true, {2024, 3, 9}, {7, 5}},
        {"2024-03-09T07:05:00.5", false, {2024, 3, 9}, {7, 5, 0, 500}},
        {"2024-03-09T07:05:00,123456", false, {2024, 3, 9}, {7, 5, 0, 123}},
        {"2024-03-09T07:05:00.999999Z", true, {2024, 3, 9}, {7, 5, 0, 999}},
        {"2024-03-09T07:05", false, {2024, 3, 9}, {7, 5}},
        {"2024-03-09T07", false, {2024, 3, 9}, {7, 0}},
        {"20240309", false, {2024, 3, 9}, {0, 0}},
        {"20240309T070502", false, {2024, 3, 9}, {7, 5, 2}},
        {"202403-09", false, {2024, 3, 9}, {0, 0}},
        {"2024-0309T0705+0100", true, {2024, 3, 9}, {6, 5}},
        {"+002024-03-09", false, {2024, 3, 9}, {0, 0}},
        {"2024-03-09T24:00:00", false, {2024, 3, 10}, {0, 0}},
        {"2024-02-29", false, {2024, 2, 29}, {0, 0}},
        {"0001-01-01", false, {1, 1, 1}, {0, 0}},
    };
    return cases;
}

void expectAcceptedForms() {
    for (const ParseCase& c : acceptedForms()) {
        const auto t = format::parseIso(QString::fromLatin1(c.text));
        // Stops at the first form that is refused, because the lines below look inside the
        // optional.
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(t->timeSpec(), c.utc ? Qt::UTC : Qt::LocalTime) << c.text;
        EXPECT_EQ(t->date(), c.date) << c.text;
        EXPECT_EQ(t->time(), c.time) << c.text;
    }
}

TEST_F(FormatTest, ParsesTheStoredFormsAndTheGeneralOnes) {
    expectAcceptedForms();
}

TEST_F(FormatTest, ParsesTheSameFieldsInAZoneWithDaylightSaving) {
    // The forms without a designator must still be local times with the written fields, although
    // the process now has another zone.
    inZone("Europe/Berlin", expectAcceptedForms);
}

TEST_F(FormatTest, RefusesWhatIsNotAnIsoTime) {
    // Near misses of the accepted forms. Hour 24 is good only with nothing after it, even one
    // millisecond; a zone needs a time before it; "z" may be small but "T" may not; and space or a
    // line break at either end is refused.
    const char* refused[] = {"",
                             "0000-01-01",
                             "2024-13-01",
                             "2024-02-30",
                             "2023-02-29",
                             "2024-00-10",
                             "2024-03-00",
                             "2024-03-09T25:00:00",
                             "2024-03-09T07:60:00",
                             "2024-03-09T07:05:60",
                             "2024-03-09T24:00:01",
                             "2024-03-09T24:00:00.001",
                             "2024-03-09T07:05:00+24:00",
                             "2024-3-9",
                             " 2024-03-09",
                             "2024-03-09 ",
                             "2024-03-09\n",
                             "2024-03-09T07:05:00\n",
                             "2024-03-09Z",
                             "2024-03-09t07:05:00",
                             "2024-03-09T07:05:00ZZ",
                             "2024-03-09T07:05:00+",
                             "2024/03/09",
                             "hello",
                             "2024-03-09T07:5:00",
                             "2024-03-09T07:05:00.Z",
                             "2024-03-09T07:05:00+01:0",
                             "-2024-03-09"};
    for (const char* text : refused)
        EXPECT_FALSE(format::parseIso(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(format::parseIso(QString()).has_value());
    // Digits of other scripts are not ISO digits.
    EXPECT_FALSE(format::parseIso(QString::fromUtf8("٢٠٢٤-٠٣-٠٩")).has_value());
}

TEST_F(FormatTest, ReadsOtherValuesThroughTheirTextForm) {
    EXPECT_FALSE(format::parseIso(QVariant()).has_value());
    // The text of this number is "42", which is no date; it is not taken as a count of seconds or
    // days.
    EXPECT_FALSE(format::parseIso(QVariant(42)).has_value());
    EXPECT_EQ(format::parseIso(QVariant(QStringLiteral("2024-03-09"))), local(2024, 3, 9));
    const QDateTime t = local(2024, 3, 9, 7, 5, 3, 250);
    // A date-time handed over as a value keeps its 250 milliseconds, which the trip through the
    // written form below loses.
    EXPECT_EQ(format::parseIso(QVariant(t)), t);
}

TEST_F(FormatTest, DropsMillisecondsOnTheWayThroughText) {
    const QDateTime t = local(2024, 3, 9, 7, 5, 0, 500);
    const QString text = format::iso(t);
    EXPECT_EQ(text, "2024-03-09T07:05:00");
    // The half second is lost for good, so the time read back is 500 milliseconds earlier than the
    // one written.
    EXPECT_EQ(format::parseIso(text), t.addMSecs(-500));
}

TEST_F(FormatTest, ZoneDesignatorGivesThatInstant) {
    inZone("Europe/Berlin", [] {
        const auto t = format::parseIso(QStringLiteral("2024-03-09T07:05:00Z"));
        ASSERT_TRUE(t.has_value());
        // Berlin is one hour ahead of UTC in winter, so 07:05Z is 08:05. In July it is two ahead,
        // so 12:00+03:00, which is 09:00Z, is 11:00.
        EXPECT_EQ(t->toLocalTime(), local(2024, 3, 9, 8, 5));
        const auto summer = format::parseIso(QStringLiteral("2024-07-01T12:00:00+03:00"));
        ASSERT_TRUE(summer.has_value());
        EXPECT_EQ(summer->toLocalTime(), local(2024, 7, 1, 11, 0));
    });
}

TEST_F(FormatTest, ReadsDaysOfADaylightSavingChangeAsLocalTime) {
    inZone("Europe/Berlin", [] {
        struct Case {
            const char* text;
            QTime time;
            int offset;
        };
        // On 31 March the clock jumps from 02:00 to 03:00, so midnight has an offset of 3600
        // seconds and noon 7200; one offset for the whole day would be wrong. The missing 02:30
        // moves forward by the hour to 03:30. On 27 October 00:30 still has the summer offset.
        const Case cases[] = {
            {"2024-03-30T12:00:00", {12, 0}, 3600},  // the day before: fast path
            {"2024-03-31", {0, 0}, 3600},
            {"2024-03-31T01:59:59", {1, 59, 59}, 3600},
            {"2024-03-31T12:00:00", {12, 0}, 7200},
            {"2024-03-31T02:30:00", {3, 30}, 7200},  // skipped by the change: moved past it
            {"2024-10-27T12:00:00", {12, 0}, 3600},
            {"2024-10-27T00:30:00", {0, 30}, 7200},
        };
        for (const Case& c : cases) {
            const auto t = format::parseIso(QString::fromLatin1(c.text));
            ASSERT_TRUE(t.has_value()) << c.text;
            EXPECT_TRUE(t->isValid()) << c.text;
            EXPECT_EQ(t->timeSpec(), Qt::LocalTime) << c.text;
            EXPECT_EQ(t->time(), c.time) << c.text;
            EXPECT_EQ(t->offsetFromUtc(), c.offset) << c.text;
        }
    });
}

TEST_F(FormatTest, MidnightSkippedByAChangeBecomesTheFirstHourOfTheDay) {
    // Damascus moved its clocks from 00:00 to 01:00 on 26 March 2021.
    inZone("Asia/Damascus", [] {
        // The day has no 00:00, and a local time built from it may be invalid. The reader must
        // give the first time that exists, 01:00, and stay on the same date.
        const auto day = format::parseIso(QStringLiteral("2021-03-26"));
        ASSERT_TRUE(day.has_value());
        EXPECT_TRUE(day->isValid());
        EXPECT_EQ(day->date(), QDate(2021, 3, 26));
        EXPECT_EQ(day->time(), QTime(1, 0));

        // The source builds its time when it is asked, which happens inside the switched zone.
        Clock::setSource([] { return local(2021, 3, 26, 10, 0); });
        const QDateTime today = format::today();
        Clock::setSource({});
        EXPECT_TRUE(today.isValid());
        EXPECT_EQ(today.date(), QDate(2021, 3, 26));

        // The start is the midnight before, so keeping the clock time would land on the missing
        // 00:00. The result has to be valid and on the right day; its hour is left open here.
        const QDateTime next = format::addDays(local(2021, 3, 25), 1);
        EXPECT_TRUE(next.isValid());
        EXPECT_EQ(next.date(), QDate(2021, 3, 26));
    });
}

TEST_F(FormatTest, StaysExactBeyondTheOffsetCacheBound) {
    // More distinct days than the cache keeps, across decades of daylight-saving changes.
    inZone("Europe/Berlin", [] {
        const QDate first(1950, 1, 1);
        // 25,000 days run from 1950 into 2018. Each day is read as a bare date and as noon, so
        // both ways of reading meet a full cache.
        for (int i = 0; i < 25000; ++i) {
            const QDate d = first.addDays(i);
            const QString date = format::ymd(d);
            const QString noon = date + QStringLiteral("T12:00:00");
            const auto a = format::parseIso(date);
            const auto b = format::parseIso(noon);
            // ASSERT rather than EXPECT, so that a fault ends the run at its first day instead of
            // reporting thousands.
            ASSERT_TRUE(a.has_value() && b.has_value()) << qPrintable(date);
            ASSERT_EQ(a->date(), d) << qPrintable(date);
            ASSERT_EQ(format::iso(*b), noon);
            ASSERT_EQ(*b, QDateTime(d, QTime(12, 0))) << qPrintable(noon);
        }
    });
}

TEST_F(FormatTest, StoredTimesReadAsTheLocalTimeOfTheirFields) {
    // Every observable property of a stored time must be that of the local time built from its
    // fields, on ordinary days and on the days around daylight-saving changes, in zones whose
    // changes differ (northern, southern, at midnight, by half an hour).
    struct Zone {
        const char* name;
        std::vector<QDate> days;
    };
    // Most zones list the day of a change with its neighbours, where an offset taken from the
    // wrong day would show. UTC has no changes and covers the ends of the range, years 1 and 9999.
    const std::vector<Zone> zones = {
        {"Europe/Berlin",
         {{2024, 3, 30},
          {2024, 3, 31},
          {2024, 4, 1},
          {2024, 10, 26},
          {2024, 10, 27},
          {2024, 10, 28},
          {2024, 6, 15},
          {1984, 6, 12},
          {1950, 1, 1}}},
        {"America/New_York",
         {{2024, 3, 9},
          {2024, 3, 10},
          {2024, 3, 11},
          {2024, 11, 2},
          {2024, 11, 3},
          {2024, 11, 4},
          {2026, 1, 10}}},
        {"Australia/Sydney",
         {{2024, 4, 6},
          {2024, 4, 7},
          {2024, 4, 8},
          {2024, 10, 5},
          {2024, 10, 6},
          {2024, 10, 7},
          {2024, 7, 1}}},
        {"Asia/Damascus",
         {{2021, 3, 25}, {2021, 3, 26}, {2021, 3, 27}, {2021, 10, 29}, {2021, 10, 30}, {2026, 2, 1}}},
        {"Australia/Lord_Howe", {{2024, 4, 6}, {2024, 4, 7}, {2024, 10, 5}, {2024, 10, 6}}},
        {"UTC", {{2024, 3, 31}, {1, 1, 1}, {9999, 12, 31}}},
    };
    const QTime times[] = {{0, 0}, {0, 30}, {1, 59, 59}, {2, 0}, {2, 30}, {3, 0}, {12, 0}, {23, 59, 59}};
    for (const Zone& zone : zones)
        inZone(zone.name, [&zone, &times] {
            for (const QDate& day : zone.days) {
                for (const QTime& time : times) {
                    const QDateTime expected(day, time);
                    if (!expected.isValid()) continue;  // skipped by a change: another test's case
                    const QString text = format::ymd(day) + u'T' + time.toString(u"HH:mm:ss");
                    const auto t = format::parseIso(text);
                    ASSERT_TRUE(t.has_value()) << zone.name << ' ' << qPrintable(text);
                    const std::string at = std::string(zone.name) + ' ' + text.toStdString();
                    // The fields alone do not settle the instant: in Berlin 02:30 comes twice on
                    // 27 October 2024, once at +2 and once at +1. Comparing the instant and the
                    // offset shows that the reader picks the same one as Qt.
                    EXPECT_EQ(t->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << at;
                    EXPECT_EQ(t->date(), expected.date()) << at;
                    EXPECT_EQ(t->time(), expected.time()) << at;
                    EXPECT_EQ(t->timeSpec(), Qt::LocalTime) << at;
                    EXPECT_EQ(t->offsetFromUtc(), expected.offsetFromUtc()) << at;
                    EXPECT_EQ(t->isDaylightTime(), expected.isDaylightTime()) << at;
                    EXPECT_EQ(*t, expected) << at;
                    EXPECT_EQ(format::iso(*t), text) << at;
                }
                const auto date = format::parseIso(format::ymd(day));
                const QDateTime midnight(day, QTime(0, 0));
                ASSERT_TRUE(date.has_value()) << zone.name << ' ' << qPrintable(format::ymd(day));
                // Where a change skips midnight there is no local time to compare with; the
                // Damascus test covers that case.
                if (midnight.isValid()) {
                    EXPECT_EQ(*date, midnight) << zone.name << ' ' << qPrintable(format::ymd(day));
                    EXPECT_EQ(date->offsetFromUtc(), midnight.offsetFromUtc()) << zone.name;
                }
            }
        });
}

// What a stored time text must become: `iso` of what `parseIso` reads of it, or nothing.
std::optional<QString> isoOfReading(const QString& text) {
    // Reads the text and writes it again, the long way round. It serves as the reference for the
    // direct conversion, so the test below needs no table of expected texts.
    const auto t = format::parseIso(text);
    return t ? std::optional<QString>(format::iso(*t)) : std::nullopt;
}

TEST_F(FormatTest, StoredIsoIsTheIsoOfWhatParseIsoReads) {
    // Around daylight-saving changes the stored forms of a skipped time, or of a midnight that a
    // change skips, are not the text itself; on every other day they are.
    struct Zone {
        const char* name;
        std::vector<QDate> days;
    };
    const std::vector<Zone> zones = {
        {"Europe/Berlin", {{2024, 3, 30}, {2024, 3, 31}, {2024, 4, 1}, {2024, 10, 27}, {1984, 6, 12}}},
        {"America/New_York", {{2024, 3, 10}, {2024, 11, 3}, {2026, 1, 10}}},
        {"Australia/Sydney", {{2024, 4, 7}, {2024, 10, 6}, {2024, 7, 1}}},
        {"Asia/Damascus", {{2021, 3, 25}, {2021, 3, 26}, {2021, 10, 29}, {2026, 2, 1}}},
        {"Australia/Lord_Howe", {{2024, 4, 7}, {2024, 10, 6}}},
        {"UTC", {{2024, 3, 31}, {1, 1, 1}, {9999, 12, 31}}},
    };
    // 02:15 is there for Lord Howe, whose half-hour change skips 02:00 to 02:30; in the zones that
    // skip a full hour 02:30 is missing as well.
    const char* const clocks[] = {"00:00:00", "00:30:00", "01:59:59", "02:00:00", "02:15:00",
                                  "02:30:00", "03:00:00", "12:00:00", "23:59:59"};
    // Forms other than the stored one, and texts that read as nothing.
    const char* const others[] = {"%1 02:30",
                                  "%1T02:30:00Z",
                                  "%1T02:30:00+03:00",
                                  "%1T02:30:00.5",
                                  "%1T24:00:00",
                                  "%1T24:00:01",
                                  "%1T02:60:00",
                                  "%1T25:00:00",
                                  "%1T2:30:00",
                                  "%1t02:30:00",
                                  "%1T02:30",
                                  "%1T02:30:00 ",
                                  " %1",
                                  "+0%1",
                                  "%1x",
                                  "%1T02:30:00.",
                                  "%1T02:30:00-0130",
                                  "%1T02:30:00Zx"};
    // Texts that do not depend on the day under test: the compact form, a leap day, days that do
    // not exist, and digits of another script.
    const QStringList fixed = {"",           "x",          "2024-02-30",          "2024-13-01",
                               "0000-01-01", "2024-00-10", "2024-1-10",           "20240331",
                               "2024-02-29", "2023-02-29", "2024-06-31T10:00:00", "٢٠٢٤-٠٣-٣١"};
    for (const Zone& zone : zones)
        inZone(zone.name, [&] {
            QStringList texts = fixed;
            for (const QDate& day : zone.days) {
                const QString date = format::ymd(day);
                texts << date;
                for (const char* clock : clocks) texts << date + u'T' + QLatin1String(clock);
                // The day takes the place of %1, so every odd form is also tried on the days of a
                // change.
                for (const char* other : others) texts << QString::fromLatin1(other).arg(date);
            }
            // Twice: before and after the offsets of the days are known to this thread.
            for (int pass = 0; pass < 2; ++pass)
                for (const QString& text : texts) {
                    const auto stored = format::storedIso(text);
                    EXPECT_EQ(stored, isoOfReading(text)) << zone.name << " '" << qPrintable(text) << "'";
                    // The overload for a QVariant must agree with the one for text, both when it
                    // gives a time and when it gives nothing.
                    EXPECT_EQ(format::storedIso(QVariant(text)), stored) << zone.name << qPrintable(text);
                }
            // A time a change skips moves on: its stored form is not its text.
            if (QString(zone.name) == "Europe/Berlin") {
                // The comparison above would pass if both functions were wrong in the same way, so
                // these results are written out: 02:30 moves to 03:30, and a bare date gains its
                // midnight.
                EXPECT_EQ(format::storedIso(QStringLiteral("2024-03-31T02:30:00")),
                          QStringLiteral("2024-03-31T03:30:00"));
                EXPECT_EQ(format::storedIso(QStringLiteral("2024-03-31")),
                          QStringLiteral("2024-03-31T00:00:00"));
            }
            if (QString(zone.name) == "Asia/Damascus")
                EXPECT_EQ(format::storedIso(QStringLiteral("2021-03-26")),
                          QStringLiteral("2021-03-26T01:00:00"));
        });
    // Values other than text are read through their text, as parseIso reads them.
    const QVariant values[] = {QVariant(),
                               QVariant::fromValue(nullptr),
                               QVariant(qlonglong(20240331)),
                               QVariant(20240331),
                               QVariant(true),
                               QVariant(2.5),
                               QVariant(QDate(2024, 3, 31))};
    for (const QVariant& v : values) {
        const auto t = format::parseIso(v);
        EXPECT_EQ(format::storedIso(v), t ? std::optional<QString>(format::iso(*t)) : std::nullopt)
            << qPrintable(v.toString());
    }
}

TEST_F(FormatTest, TodayIsTheLocalDateAtMidnight) {
    Clock::setSource([] { return local(2024, 3, 9, 15, 4, 3, 120); });
    EXPECT_EQ(format::today(), local(2024, 3, 9));
    // Half past eleven at night in UTC falls on a different local date in some zones, so only the
    // time of day is checked, which must be midnight anywhere.
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 9), QTime(23, 30), Qt::UTC).toLocalTime(); });
    EXPECT_EQ(format::today().time(), QTime(0, 0));
}

TEST_F(FormatTest, AddDaysKeepsTheClockTime) {
    struct Case {
        QDateTime from;
        int n;
        QDateTime to;
    };
    // Milliseconds are dropped even when 0 days are added. Going back 366 days from 9 March 2024
    // gives 9 March 2023, because 29 February 2024 lies between.
    const Case cases[] = {
        {local(2024, 1, 31, 10, 20, 30, 400), 1, local(2024, 2, 1, 10, 20, 30)},
        {local(2024, 3, 1, 8, 0), -1, local(2024, 2, 29, 8, 0)},
        {local(2023, 12, 31, 23, 59, 59), 1, local(2024, 1, 1, 23, 59, 59)},
        {local(2024, 3, 9, 7, 5, 0, 999), 0, local(2024, 3, 9, 7, 5)},
        {local(2024, 3, 9), -366, local(2023, 3, 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format::addDays(c.from, c.n), c.to) << qPrintable(format::iso(c.from));
    // An invalid time stays invalid instead of turning into some date.
    EXPECT_FALSE(format::addDays(QDateTime(), 1).isValid());
}

TEST_F(FormatTest, AddDaysAcrossADaylightSavingChangeKeepsTheWallClock) {
    inZone("Europe/Berlin", [] {
        const QDateTime before = local(2024, 3, 30, 12, 0);
        const QDateTime after = format::addDays(before, 1);
        EXPECT_EQ(after.time(), QTime(12, 0));
        EXPECT_EQ(before.date().daysTo(after.date()), 1);
        // The clock shows noon on both days, but the night between lost an hour, so 23 hours pass.
        // Adding 24 hours would give 13:00.
        EXPECT_EQ(before.secsTo(after), 23 * 3600);
    });
}

TEST_F(FormatTest, AddMonthsClampsTheDayAndKeepsTheClockTime) {
    struct Case {
        QDate from;
        int n;
        QDate to;
    };
    // A day the target month lacks becomes its last day: 31 March less one month is 29 February
    // 2024, and plus eleven is 28 February 2025. The end of a month is not kept as such, so 30
    // November plus 25 months is 30 December. Steps of more than twelve months must carry the year
    // both ways.
    const Case cases[] = {
        {{2024, 3, 31}, -1, {2024, 2, 29}},   {{2024, 3, 31}, 11, {2025, 2, 28}},
        {{2024, 1, 31}, 1, {2024, 2, 29}},    {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2024, 3, 15}, -3, {2023, 12, 15}},  {{2024, 12, 15}, 1, {2025, 1, 15}},
        {{2024, 1, 15}, -13, {2022, 12, 15}}, {{2024, 1, 10}, -1, {2023, 12, 10}},
        {{2024, 5, 31}, -24, {2022, 5, 31}},  {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 8, 31}, 1, {2024, 9, 30}},    {{2024, 12, 31}, -12, {2023, 12, 31}},
        {{2024, 1, 1}, 0, {2024, 1, 1}},      {{2024, 11, 30}, 25, {2026, 12, 30}},
    };
    for (const Case& c : cases) {
        // The 400 milliseconds are missing from the expected time, as they are when days are
        // added.
        const QDateTime from(c.from, QTime(10, 20, 30, 400));
        EXPECT_EQ(format::addMonths(from, c.n), QDateTime(c.to, QTime(10, 20, 30)))
            << qPrintable(format::ymd(c.from)) << " " << c.n;
    }
    EXPECT_FALSE(format::addMonths(QDateTime(), 1).isValid());
}

TEST_F(FormatTest, WholeNumbersWithThousandsSeparators) {
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. The value just under one half
    // must give 0, although adding 0.5 to it and cutting would give 1. A result of zero has no
    // minus sign. The literal ending in 993 has no double of its own and is already 992 before it
    // is formatted.
    const std::vector<std::pair<double, QString>> cases = {
        {1234567.6, "1,234,568"},
        {-1500, "-1,500"},
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456.5, "123,457"},
        {2.5, "3"},
        {-2.5, "-3"},
        {0.5, "1"},
        {0.49999999999999994, "0"},
        {-0.4, "0"},
        {-0.0, "0"},
        {1e15, "1,000,000,000,000,000"},
        {9007199254740993.0, "9,007,199,254,740,992"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(format::n0(v), text) << v;
}

TEST_F(FormatTest, FixedDecimalsRoundTheExactValueHalfAwayFromZero) {
    struct Case {
        double value;
        int digits;
        bool fixed;
        QString text;
    };
    // What counts is the value the double really holds: 0.25 is an exact tie and gives 0.3, while
    // 0.35 is held slightly low and also gives 0.3. The flag keeps trailing zeros, so 3 with two
    // digits is "3.00" with it and "3" without. A negative value that rounds to zero loses its
    // sign.
    const Case cases[] = {
        {2.5, 0, false, "3"},
        {3, 2, true, "3.00"},
        {7.1, 2, false, "7.1"},
        {12.5, 2, false, "12.5"},
        {12, 2, false, "12"},
        {0, 2, false, "0"},
        {100, 0, false, "100"},
        {150, 2, false, "150"},
        {1250.50, 2, false, "1250.5"},
        {10, 2, false, "10"},
        {1.005, 2, false, "1"},  // stored slightly below 1.005
        {1.005, 2, true, "1.00"},
        {0.125, 2, false, "0.13"},  // an exact tie goes away from zero
        {0.375, 2, true, "0.38"},
        {-0.125, 2, false, "-0.13"},
        {2.675, 2, true, "2.67"},
        {9.995, 2, true, "9.99"},
        {9.9951, 2, true, "10.00"},
        {99.5, 0, false, "100"},
        {0.5, 0, false, "1"},
        {1.5, 0, false, "2"},
        {-2.5, 0, false, "-3"},
        {0.25, 1, true, "0.3"},
        {0.35, 1, true, "0.3"},
        {0.05, 1, true, "0.1"},
        {123.456, 1, false, "123.5"},
        {1.0005, 3, false, "1"},
        {1.0005, 3, true, "1.000"},
        {0.1, 20, true, "0.10000000000000000555"},
        {5e-324, 2, true, "0.00"},
        {-0.001, 2, true, "0.00"},
        {-0.001, 2, false, "0"},
        {1e20, 2, false, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, false, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, false, "Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format::fmtNum(c.value, c.digits, c.fixed), c.text) << c.value << " " << c.digits;
    // Left to its defaults the function keeps the decimal and, unlike the whole-number writer,
    // puts no mark between thousands.
    EXPECT_EQ(format::fmtNum(1234.5), "1234.5");
}

TEST_F(FormatTest, JoinDotKeepsTheNonBlankItems) {
    // Blank items are dropped together with their separator, but an item that is kept is not
    // trimmed: " a " brings its own spaces into the result.
    EXPECT_EQ(format::joinDot({"a", QString(), "  ", "  ", "b"}), QString::fromUtf8("a · b"));
    EXPECT_EQ(format::joinDot({" a ", "b"}), QString::fromUtf8(" a  · b"));
    EXPECT_EQ(format::joinDot({"x", "y", "z"}), QString::fromUtf8("x · y · z"));
    EXPECT_EQ(format::joinDot({}), "");
    EXPECT_EQ(format::joinDot({QString(), "\t"}), "");
}

TEST_F(FormatTest, FirstLineTrimsThenCutsAtTheFirstBreak) {
    // The trim comes before the cut. That is why leading breaks do not give an empty line,
    // "\n\nx\ny" giving "x", and why the spaces before the first break stay in "first  ".
    const std::vector<std::pair<QString, QString>> cases = {
        {"  first  \r\nsecond", "first  "}, {"one\ntwo", "one"}, {"one\rtwo", "one"},
        {"  single  ", "single"},           {"\n\nx\ny", "x"},   {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(format::firstLine(in), out) << qPrintable(in);
}

TEST_F(FormatTest, HtmlEncodeEscapesMarkupAndLatin1Supplement) {
    // Only U+00A0 to U+00FF become numeric references; the neighbours U+009F and U+0100 pass
    // unchanged. A surrogate without its partner is kept too, and must not swallow the character
    // after it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"a<b & 'c'", "a&lt;b &amp; &#39;c&#39;"},
        {QString::fromUtf8("é"), "&#233;"},
        {"\"q\" > p", "&quot;q&quot; &gt; p"},
        {QString(QChar(0x00A0)), "&#160;"},
        {QString(QChar(0x00FF)), "&#255;"},
        {QString(QChar(0x009F)), QString(QChar(0x009F))},
        {QString(QChar(0x0100)), QString(QChar(0x0100))},
        {QString::fromUtf8("مرحبا"), QString::fromUtf8("مرحبا")},
        {"tab\tline\n", "tab\tline\n"},
        {QString::fromUtf8("😀<"), QString::fromUtf8("😀&lt;")},
        {QString(QChar(0xD83D)) + u'&', QString(QChar(0xD83D)) + "&amp;"},
        {QString(QChar(0xDE00)) + QChar(0x00E9), QString(QChar(0xDE00)) + "&#233;"},
        {QString(), ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(format::htmlEncode(in), out) << qPrintable(in);
}

TEST_F(FormatTest, DirectionalRunsWrapNonEmptyText) {
    // The two differ in the opening mark: U+2066 forces left to right, while U+2068 lets the
    // text's first strong letter decide. Empty text gives nothing, unlike the wrapping of user
    // names, which keeps its marks.
    EXPECT_EQ(format::ltrRun("AB-12"), QChar(0x2066) + QStringLiteral("AB-12") + QChar(0x2069));
    EXPECT_EQ(format::ownRun("abc"), QChar(0x2068) + QStringLiteral("abc") + QChar(0x2069));
    EXPECT_EQ(format::ltrRun(""), "");
    EXPECT_EQ(format::ownRun(QString()), "");
}

}  // namespace
