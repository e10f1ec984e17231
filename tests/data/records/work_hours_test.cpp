/*
 * Checks working hours, a seven-character week with start, end and slot length in minutes of the
 * day, whether given explicitly or estimated from past appointments. The first tests work on
 * values in memory: validity, JSON, slots and the votes and percentiles behind the estimate. The
 * later ones store appointments and move a replaced clock to follow the estimate through its
 * cache. There forClinic reads the book and keeps the result, while forClinicNow answers from
 * given hours or a kept result, so without given hours it needs an earlier forClinic call.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/records/work_hours.h"

using testing_support::run;

namespace {

// The week text starts with Sunday, so a day offset of 0 to 6 from this date is also the position
// in that text. Another weekday here would shift the expectations below.
const QDate kSunday(2026, 3, 1);

WorkHours hours(const char* days, int from, int to, int slot) {
    return WorkHours{days, from, to, slot, true};
}

// The minute counts from midnight and must stay below 1440, or the QTime is invalid. By default
// the sample is usable: no seconds and status 0.
WorkSample workAt(int dayOffset, int minute, const char* doctor = "dr", int status = 0, int second = 0) {
    return WorkSample{QDateTime(kSunday.addDays(dayOffset), QTime(minute / 60, minute % 60, second)), status,
                      doctor};
}

TEST(WorkHours, Valid) {
    EXPECT_TRUE(WorkHours::valid("1111100", 480, 1020, 15));
    struct Case {
        const char* days;
        int from, to, slot;
    };
    // Each row breaks one rule: no working day, six characters, a character other than 0 or 1, a
    // start before midnight, an end past 1440, a start off the 5-minute mark, a slot of 25
    // although that is a multiple of five, and a span of 10 minutes that can't hold one slot of
    // 15.
    const Case bad[] = {{"0000000", 480, 1020, 15}, {"111110", 480, 1020, 15},  {"11111a0", 480, 1020, 15},
                        {"1111100", -5, 1020, 15},  {"1111100", 480, 1445, 15}, {"1111100", 482, 1020, 15},
                        {"1111100", 480, 1020, 25}, {"1111100", 480, 490, 15}};
    for (const auto& c : bad)
        EXPECT_FALSE(WorkHours::valid(c.days, c.from, c.to, c.slot)) << c.days << c.from;
}

TEST(WorkHours, FromJsonReadsBothSpellings) {
    const auto lower =
        WorkHours::fromJson(OJson::parse(R"({"days":"1111100","from":480,"to":1020,"slot":15})"));
    ASSERT_TRUE(lower.has_value());
    EXPECT_TRUE(lower->explicit_);
    EXPECT_EQ(lower->to, 1020);
    // Capitalised keys are read too, and the fraction of 540.9 is cut off, not rounded. toJson
    // writes the capitalised form, which fromJson must be able to read back.
    const auto caps =
        WorkHours::fromJson(OJson::parse(R"({"Days":"0111110","From":540.9,"To":1020,"Slot":30})"));
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->from, 540);
    EXPECT_EQ(caps->toJson().dump(), R"({"Days":"0111110","From":540,"To":1020,"Slot":30})");
    EXPECT_EQ(WorkHours::fromJson(caps->toJson())->days, "0111110");
}

TEST(WorkHours, FromJsonFailures) {
    EXPECT_FALSE(WorkHours::fromJson(OJson()).has_value());
    EXPECT_FALSE(WorkHours::fromJson(OJson::parse("[1]")).has_value());
    EXPECT_FALSE(WorkHours::fromJson(OJson::parse(R"({"days":"1111100","from":480,"to":1020})")).has_value());
    // A value that isn't an object or lacks a key means "no hours given" and yields nullopt, but a
    // key with the wrong type throws, even for a text that looks like a number.
    EXPECT_THROW(WorkHours::fromJson(OJson::parse(R"({"days":"1111100","from":"540","to":1020,"slot":20})")),
                 JsTypeError);
}

TEST(WorkHours, SlotsOfADay) {
    // The day has 480 minutes, which hold ten whole slots of 45. The last starts at 540 + 9 * 45 =
    // 945, or 15:45, and ends at 16:30; the remaining 30 minutes offer no start.
    const WorkHours h = hours("1111101", 540, 1020, 45);
    const auto starts = h.slotsOf(kSunday);
    ASSERT_EQ(starts.size(), 10);
    EXPECT_EQ(starts.first(), QDateTime(kSunday, QTime(9, 0)));
    EXPECT_EQ(starts.last(), QDateTime(kSunday, QTime(15, 45)));
    EXPECT_TRUE(h.slotsOf(kSunday.addDays(5)).isEmpty());  // Friday
    // 16:40 falls in that remainder: (1000 - 540) / 45 gives 10, one past the last index of
    // starts. Check the index against the list size before using it there.
    EXPECT_EQ(h.slotIndex(QDateTime(kSunday, QTime(16, 40))), 10);
    EXPECT_EQ(h.slotIndex(QDateTime(kSunday, QTime(17, 0))), -1);
    // One second before opening must give -1; plain integer division would round the small
    // negative offset to slot 0. The closing time itself is outside as well.
    EXPECT_EQ(h.slotIndex(QDateTime(kSunday, QTime(8, 59, 59))), -1);
    EXPECT_EQ(h.slotIndex(QDateTime(kSunday, QTime(9, 44, 59))), 0);
}

TEST(WorkHours, WorksAndDefaultDays) {
    EXPECT_FALSE(hours("0111110", 540, 1020, 20).works(kSunday));
    EXPECT_TRUE(hours("0111110", 540, 1020, 20).works(kSunday.addDays(1)));
    EXPECT_FALSE(
        hours(WorkHours::defaultDays("FR").toLatin1().constData(), 540, 1020, 20).works(kSunday.addDays(5)));
    // A week text of the wrong length works on no day, even though its first character, the one
    // for Sunday, is 1.
    EXPECT_FALSE(hours("111", 540, 1020, 20).works(kSunday));
    EXPECT_EQ(WorkHours::defaultDays("sa"), "1111100");
    EXPECT_EQ(WorkHours::defaultDays("EG"), "1111100");
    EXPECT_EQ(WorkHours::defaultDays("AE"), "0111110");
    EXPECT_EQ(WorkHours::defaultDays("SY"), "1111101");
}

TEST(WorkHours, TooFewUsableSamplesGiveDefaults) {
    QList<WorkSample> s;
    // Nine usable samples plus the three unusable ones below make twelve in all. The estimate
    // needs ten usable ones, so it falls back to 09:00 to 17:00 with slots of 20 and the country's
    // default days.
    for (int i = 0; i < 9; ++i) s.append(workAt(i, 600));
    s.append(workAt(0, 540, "dr", 0, 30));  // seconds set
    s.append(workAt(0, 542));               // not on a 5-minute mark
    s.append(workAt(0, 700, "dr", 5));      // cancelled
    const WorkHours h = WorkHours::estimateFrom(s, "AE");
    EXPECT_EQ(h.from, 540);
    EXPECT_EQ(h.to, 1020);
    EXPECT_EQ(h.slot, 20);
    EXPECT_EQ(h.days, "0111110");
    EXPECT_FALSE(h.explicit_);
}

TEST(WorkHours, SlotVotesWithinDayAndDoctor) {
    // The gap between neighbouring appointments of one doctor on one day is a vote for a slot
    // length: three for 30 and one for 15 here. The samples added next lift the total past ten
    // without adding a gap.
    QList<WorkSample> s{workAt(0, 600), workAt(0, 630), workAt(0, 660), workAt(0, 690),
                        workAt(0, 705)};                                 // 30,30,30,15
    for (int i = 1; i <= 6; ++i) s.append(workAt(i * 7, 600 + i * 60));  // one per day: no votes
    EXPECT_EQ(WorkHours::estimateFrom(s, "SY").slot, 30);

    QList<WorkSample> spread;
    const char* doctors[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // The times are 30 minutes apart, but each belongs to another doctor, so there is no gap to
    // count and the default of 20 stays.
    for (int i = 0; i < 10; ++i) spread.append(workAt(0, 600 + i * 30, doctors[i]));
    EXPECT_EQ(WorkHours::estimateFrom(spread, "SY").slot, 20);  // nobody voted
}

TEST(WorkHours, SlotTiesAndNearestCandidates) {
    QList<WorkSample> s;
    // A gap of 25 is as near to 20 as to 30, and the smaller candidate gets the vote. An equal
    // number of votes, as in the next list, also goes to the smaller length.
    for (int i = 0; i < 10; ++i) s.append(workAt(0, 600 + i * 25));
    EXPECT_EQ(WorkHours::estimateFrom(s, "SY").slot, 20);
    QList<WorkSample> tie{workAt(0, 600), workAt(0, 615), workAt(0, 645)};  // one vote for 15, one for 30
    for (int i = 1; i <= 7; ++i) tie.append(workAt(i, 600));
    EXPECT_EQ(WorkHours::estimateFrom(tie, "SY").slot, 15);
}

TEST(WorkHours, RangeFromPercentiles) {
    QList<WorkSample> s;
    for (int i = 0; i < 10; ++i) s.append(workAt(i, i < 5 ? 430 : 1370, "dr"));  // 07:10 and 22:50, one a day
    s.append(workAt(20, 430, "x"));
    s.append(workAt(20, 460, "x"));  // one 30-minute gap
    const WorkHours h = WorkHours::estimateFrom(s, "SY");
    EXPECT_EQ(h.slot, 30);
    // The early end, 430, is rounded down to 420. The late end is the last usual start plus one
    // slot, 1370 + 30 = 1400, rounded up to 1410, so that the last appointment fits inside the
    // hours.
    EXPECT_EQ(h.from, 420);
    EXPECT_EQ(h.to, 1410);

    QList<WorkSample> late;
    for (int i = 0; i < 10; ++i) late.append(workAt(i, 1430));
    late.append(workAt(30, 1300));
    late.append(workAt(30, 1360));
    const WorkHours l = WorkHours::estimateFrom(late, "SY");
    EXPECT_EQ(l.slot, 60);
    // 1430 plus the slot of 60 would be 1490, so the end is held at midnight, 1440.
    EXPECT_EQ(l.to, 1440);
}

TEST(WorkHours, ClockText) {
    EXPECT_EQ(WorkHours::clock(0), "00:00");
    EXPECT_EQ(WorkHours::clock(540), "09:00");
    EXPECT_EQ(WorkHours::clock(1005), "16:45");
    // The end of the day stays distinct from its start, "00:00"; a QTime could not hold this
    // value.
    EXPECT_EQ(WorkHours::clock(1440), "24:00");
}

// The estimate from the clinic's own book, and its 30-minute cache. The cache lives for the
// process, so every test uses a clinic of its own.
class WorkHoursForClinic : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        now = QDateTime(QDate(2026, 3, 10), QTime(7, 0));
        // The lambda reads the field at each call, so a test moves the time by assigning to now.
        // It captures this, which is why TearDown has to remove it before the fixture is
        // destroyed.
        Clock::setSource([this] { return now; });
    }
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // Ten clinic appointments of one doctor on one day, `gap` minutes apart from `first`.
    void book(const QString& clinic, int daysAgo, int first, int gap, const QVariantMap& more = {}) {
        const QDate day = now.date().addDays(-daysAgo);
        for (int i = 0; i < 10; ++i) {
            const int m = first + i * gap;
            QVariantMap v{{"Id", QStringLiteral("a%1").arg(++rowsMade)},
                          {"Scope", clinic},
                          {"StartAt", format::iso(QDateTime(day, QTime(m / 60, m % 60)))},
                          {"DoctorUser", "dr"},
                          {"Status", 0}};
            // Inserting after the defaults lets the caller replace one, such as Status, or add a
            // column such as DeptId.
            for (auto it = more.begin(); it != more.end(); ++it) v.insert(it.key(), it.value());
            insertRow(*db, "MedAppt", v);
        }
    }

    QDateTime now;
    int rowsMade = 0;
};

TEST_F(WorkHoursForClinic, EstimatesFromTheClinicsOwnAppointments) {
    // Sixty days back is still read and 61 is not. The rows that must not count start at 05:00
    // with gaps of 10, so letting them in would pull the start or the slot away from 480 and 30.
    book("wh-own", 60, 480, 30);                      // 08:00 to 12:30 every 30 minutes
    book("wh-own", 61, 300, 10);                      // too old
    book("wh-own", 1, 300, 10, {{"DeptId", "lab"}});  // department tickets
    book("wh-own", 1, 300, 10, {{"Status", 5}});      // cancelled: read, but not usable
    book("wh-other", 1, 300, 10);                     // another clinic
    // A start that can't be read as a date must not make the estimate fail or change it.
    insertRow(*db, "MedAppt", {{"Id", "bad"}, {"Scope", "wh-own"}, {"StartAt", "9999-99-99 soon"}});
    const WorkHours h = run(WorkHours::forClinic(std::nullopt, "wh-own", "AE"));
    EXPECT_FALSE(h.explicit_);
    EXPECT_EQ(h.days, "0111110");
    EXPECT_EQ(h.slot, 30);
    EXPECT_EQ(h.from, 480);
    EXPECT_EQ(h.to, 780);  // 12:30 + 30 minutes

    const WorkHours none = run(WorkHours::forClinic(std::nullopt, "wh-empty", "SY"));
    EXPECT_EQ(std::tuple(none.from, none.to, none.slot, none.days),
              std::tuple(540, 1020, 20, QString("1111101")));
}

TEST_F(WorkHoursForClinic, GivenHoursAlwaysWin) {
    book("wh-given", 1, 480, 30);
    // Puts an estimate into the cache first, so that the given hours have to win over a kept
    // result and not just over an empty cache.
    run(WorkHours::forClinic(std::nullopt, "wh-given", "SY"));
    ASSERT_TRUE(WorkHours::forClinicNow(std::nullopt, "wh-given", "SY").has_value());
    const WorkHours given{"1111100", 600, 900, 15, true};
    const WorkHours async = run(WorkHours::forClinic(given, "wh-given", "SY"));
    EXPECT_EQ(async.toJson(), given.toJson());
    EXPECT_TRUE(async.explicit_);
    // This local variable hides the fixture's clock field of the same name; the time does not move
    // here.
    const auto now = WorkHours::forClinicNow(given, "wh-given", "SY");
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->toJson(), given.toJson());
}

TEST_F(WorkHoursForClinic, EstimateIsKeptForThirtyMinutes) {
    EXPECT_FALSE(WorkHours::forClinicNow(std::nullopt, "wh-kept", "SY").has_value());
    book("wh-kept", 1, 480, 30);
    const WorkHours first = run(WorkHours::forClinic(std::nullopt, "wh-kept", "SY"));
    EXPECT_EQ(first.slot, 30);
    // The two new days bring 18 gaps of 15 against the 9 gaps of 30 already there, so a fresh
    // estimate differs from the kept one and the slot tells which of them was returned.
    book("wh-kept", 0, 480, 15);
    book("wh-kept", 2, 480, 15);  // now 15 has the votes

    const QDateTime made = now;
    now = made.addSecs(29 * 60 + 59);
    EXPECT_EQ(run(WorkHours::forClinic(std::nullopt, "wh-kept", "SY")).slot, 30);
    ASSERT_TRUE(WorkHours::forClinicNow(std::nullopt, "wh-kept", "SY").has_value());
    EXPECT_EQ(WorkHours::forClinicNow(std::nullopt, "wh-kept", "SY")->slot, 30);
    // The kept estimate answers for its own clinic and country; another of either finds nothing.
    EXPECT_FALSE(WorkHours::forClinicNow(std::nullopt, "wh-kept", "AE").has_value());
    EXPECT_FALSE(WorkHours::forClinicNow(std::nullopt, "wh-other", "SY").has_value());

    // At exactly 30 minutes the estimate has expired. forClinicNow then gives nothing, and it
    // takes a run of forClinic to count again and fill the cache.
    now = made.addSecs(30 * 60);
    EXPECT_FALSE(WorkHours::forClinicNow(std::nullopt, "wh-kept", "SY").has_value());
    EXPECT_EQ(run(WorkHours::forClinic(std::nullopt, "wh-kept", "SY")).slot, 15);
    EXPECT_EQ(WorkHours::forClinicNow(std::nullopt, "wh-kept", "SY")->slot, 15);
}

TEST_F(WorkHoursForClinic, AnotherCountryIsAnotherEstimate) {
    book("wh-country", 1, 480, 30);
    EXPECT_EQ(run(WorkHours::forClinic(std::nullopt, "wh-country", "SY")).days, "1111101");
    EXPECT_EQ(run(WorkHours::forClinic(std::nullopt, "wh-country", "SA")).days, "1111100");
    EXPECT_FALSE(WorkHours::forClinicNow(std::nullopt, "wh-country", "SY").has_value());  // one entry only
}

}  // namespace
