// The front desk's choices without widgets: the queue card's order and waits, the day arrows across
// the clock's changes, the month arrows across the year, the free runs and the texts around them.
#include "ui/pages/appointments/desk_rules.h"

#include <gtest/gtest.h>
#include <time.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "support/async.h"

namespace {

// Checks the desk rules as plain functions on hand-made appointments, without widgets, server or
// store. The small builders supply appointments, doctors and a one-hour working day, and the tests
// pass the present time in as an argument, so the results do not hang on the real clock. Two
// pieces of state are shared by the whole process: the time zone, which its test puts back, and
// the language, which is set before English texts are compared.
MedAppt deskAppt(const QString& id, int status, const QDateTime& start, std::optional<QDateTime> arrived = {},
                 const QString& doctor = QStringLiteral("sami")) {
    MedAppt a;
    a.Id = id;
    a.Status = status;
    a.StartAt = start;
    a.ArrivedAt = arrived;
    a.DoctorUser = doctor;
    a.DurationMin = 20;
    return a;
}

QuickTarget deskDoctor(const QString& user) {
    return QuickTarget{user, QStringLiteral("Dr ") + user, QString(), false};
}

// Minutes from midnight: 540 to 600 in steps of 20 gives slots at 9:00, 9:20 and 9:40, the last
// ending exactly at closing time. The free-time tests below count on these three.
WorkHours nineToTen() {
    WorkHours h;
    h.days = QStringLiteral("1111111");
    h.from = 9 * 60;
    h.to = 10 * 60;
    h.slot = 20;
    return h;
}

QStringList idsIn(const QList<MedAppt>& list) {
    QStringList out;
    for (const MedAppt& a : list) out << a.Id;
    return out;
}

TEST(DeskRules, TheQueuePutsThoseWithTheDoctorFirstThenTheEarliestArrival) {
    const QDateTime t(QDate(2026, 3, 2), QTime(9, 0));
    const QList<MedAppt> day{deskAppt("late", 1, t, t.addSecs(1800)),
                             deskAppt("booked", 0, t),
                             deskAppt("with", 2, t.addSecs(3600), t.addSecs(3000)),
                             deskAppt("early", 1, t.addSecs(600), t.addSecs(60)),
                             deskAppt("noArrival", 1, t.addSecs(300)),
                             deskAppt("done", 3, t)};
    // "with" leads on status 2 although its arrival, 9:50, is the latest. The others go by
    // arrival, 9:01 and 9:30, and "noArrival" falls between them as its start of 9:05 would place
    // it. Statuses 0 and 3 are left out.
    EXPECT_EQ(idsIn(desk_rules::queueOrder(day)), (QStringList{"with", "early", "noArrival", "late"}));
}

TEST(DeskRules, TheWaitIsInWholeMinutesFromZeroTo999) {
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
    const struct {
        qint64 arrivedSecsAgo;
        int minutes;
    } cases[] = {{1200 * 60, 999}, {999 * 60 + 59, 999}, {30 * 60 + 59, 30}, {59, 0}, {-600, 0}};
    // Part minutes are dropped: 30 minutes 59 seconds reads as 30, and 59 seconds as 0. A wait of
    // 1200 minutes stops at 999, and an arrival ten minutes ahead of now gives 0 rather than a
    // negative wait.
    for (const auto& c : cases) {
        const MedAppt a = deskAppt("a", 1, now, now.addSecs(-c.arrivedSecsAgo));
        EXPECT_EQ(desk_rules::waitMinutes(a, now), c.minutes) << c.arrivedSecsAgo;
    }
    EXPECT_FALSE(desk_rules::waitMinutes(deskAppt("b", 1, now), now));
}

TEST(DeskRules, TheDayArrowsCrossBothClockChangesOneCalendarDayAtATime) {
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    // The C library takes up the changed TZ through this call, and again after the old value is
    // put back below.
    tzset();
    // Spring forward on 29 March 2026, fall back on 25 October 2026.
    for (const QDate& change : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        // For March the steps run from the 27th to the 31st and back. The 29th has only 23 hours
        // there and 25 October has 25, so adding 24 hours to a local midnight would miss the next
        // midnight; in October it would land on the same date again.
        QDate day = change.addDays(-2);
        for (int i = 1; i <= 4; ++i) {
            day = desk_rules::dayAfter(day);
            EXPECT_EQ(day, change.addDays(-2 + i));
        }
        for (int i = 1; i <= 4; ++i) {
            day = desk_rules::dayBefore(day);
            EXPECT_EQ(day, change.addDays(2 - i));
        }
    }
    // A null value means TZ was not set at all, which differs from set but empty. The checks above
    // are EXPECT, not ASSERT, so a failed one still reaches this restore.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

TEST(DeskRules, TheMonthArrowsRollIntoTheNeighbouringYear) {
    EXPECT_EQ(desk_rules::monthMoved(QDate(2026, 12, 17), 1), QDate(2027, 1, 1));
    EXPECT_EQ(desk_rules::monthMoved(QDate(2026, 1, 31), -1), QDate(2025, 12, 1));
    // The result is the first of the month, so leaving 31 January cannot ask for a 31 February.
    EXPECT_EQ(desk_rules::monthMoved(QDate(2026, 1, 31), 1), QDate(2026, 2, 1));
}

TEST(DeskRules, FreeRunsJoinConsecutiveFreeSlotsAndNeverOfferOneThatEnded) {
    MedEssentials med;
    const QDate day(2026, 3, 2);
    const QuickTarget sami = deskDoctor("sami"), lina = deskDoctor("lina");
    // Noon of the day before, so no slot has ended yet and only bookings or closed hours can
    // remove one.
    const QDateTime early(day.addDays(-1), QTime(12, 0));
    // Nothing booked: one run of the three slots for both.
    QList<desk_rules::FreeRun> runs = desk_rules::freeRuns(nineToTen(), day, {sami, lina}, {}, med, early);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].first.time(), QTime(9, 0));
    // A run's last time is the start of its last slot, not its end: 9:40 here, though the slot
    // lasts until 10:00.
    EXPECT_EQ(runs[0].last.time(), QTime(9, 40));
    EXPECT_EQ(runs[0].targets.size(), 2);
    EXPECT_EQ(desk_rules::freeTimeText(runs[0].first, runs[0].last), "09:00–09:40");
    // A 40-minute appointment at 9:00 takes 9:20 too: for Sami alone, the run is 9:40 only.
    const QList<MedAppt> long40{deskAppt("x", 0, QDateTime(day, QTime(9, 0)))};
    QList<MedAppt> booked = long40;
    booked[0].DurationMin = 40;
    runs = desk_rules::freeRuns(nineToTen(), day, {sami}, booked, med, early);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].first.time(), QTime(9, 40));
    EXPECT_EQ(desk_rules::freeTimeText(runs[0].first, runs[0].last), "09:40");
    // A cancelled one takes nothing.
    booked[0].Status = 5;
    EXPECT_EQ(desk_rules::freeRuns(nineToTen(), day, {sami}, booked, med, early)[0].first.time(),
              QTime(9, 0));
    // At 9:20 sharp the 9:00 slot has ended; the one in progress at 9:25 is still offered.
    runs = desk_rules::freeRuns(nineToTen(), day, {sami}, {}, med, QDateTime(day, QTime(9, 20)));
    EXPECT_EQ(runs[0].first.time(), QTime(9, 20));
    runs = desk_rules::freeRuns(nineToTen(), day, {sami}, {}, med, QDateTime(day, QTime(9, 25)));
    EXPECT_EQ(runs[0].first.time(), QTime(9, 20));
    // At 10:00 the 9:40 slot has just ended too, so there is no run left, not even an empty one.
    EXPECT_TRUE(
        desk_rules::freeRuns(nineToTen(), day, {sami}, {}, med, QDateTime(day, QTime(10, 0))).isEmpty());
    // A slot taken by every target splits the run.
    const QList<MedAppt> middle{deskAppt("m", 0, QDateTime(day, QTime(9, 20)))};
    // With 9:20 taken, 9:00 and 9:40 are no longer neighbours and become two runs of one slot
    // each.
    EXPECT_EQ(desk_rules::freeRuns(nineToTen(), day, {sami}, middle, med, early).size(), 2);
    // A closed day has none.
    WorkHours closed = nineToTen();
    closed.days = QStringLiteral("0000000");
    EXPECT_TRUE(desk_rules::freeRuns(closed, day, {sami}, {}, med, early).isEmpty());
}

TEST(DeskRules, TheFirstFreeTimeIsTodaysFirstSlotNotEndedAndFreeForEachTarget) {
    testing_support::run(L::setLang(QStringLiteral("en")));
    const QDate day(2026, 3, 2);
    const QuickTarget sami = deskDoctor("sami"), lina = deskDoctor("lina");
    // Ten minutes into the 9:00 slot, which runs until 9:20 and so still counts.
    const QDateTime now(day, QTime(9, 10));
    QList<MedAppt> booked{deskAppt("s", 0, QDateTime(day, QTime(9, 0)))};
    booked[0].DurationMin = 40;
    const QList<desk_rules::FirstFree> first =
        desk_rules::firstFreeList(nineToTen(), day, {sami, lina}, booked, now);
    // One entry for each target, in the order given; only sami's own booking holds him back, not
    // lina.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].start.time(), QTime(9, 40));  // the 40 minutes take 9:20 too
    EXPECT_EQ(first[1].start.time(), QTime(9, 0));   // in progress, free
    // Not today, or after the last slot: nothing.
    EXPECT_TRUE(desk_rules::firstFreeList(nineToTen(), day.addDays(1), {sami}, {}, now).isEmpty());
    // The day matches now here, so it is the hour that empties the list: all three slots have
    // ended.
    EXPECT_TRUE(
        desk_rules::firstFreeList(nineToTen(), day, {sami}, {}, QDateTime(day, QTime(10, 0))).isEmpty());
}

TEST(DeskRules, FreeTargetsAndClosedCountsReadAsTheDeskSaysThem) {
    testing_support::run(L::setLang(QStringLiteral("en")));
    EXPECT_EQ(desk_rules::freeTargetsText({"A"}), "A");
    EXPECT_EQ(desk_rules::freeTargetsText({"A", "B"}), "A، B");
    // At most two names are written out and the rest become a number: four names leave +2. The
    // separator is the Arabic comma even in English.
    EXPECT_EQ(desk_rules::freeTargetsText({"A", "B", "C", "D"}), "A، B +2");
    const QDateTime t(QDate(2026, 3, 2), QTime(9, 0));
    const QList<MedAppt> closed{deskAppt("1", 3, t), deskAppt("2", 4, t), deskAppt("3", 3, t)};
    // Status 3 counts as done and 4 as no-show, so the three appointments give two lines; a status
    // with no appointments adds no line, as the empty list shows.
    EXPECT_EQ(desk_rules::closedCounts(closed), (QStringList{"Done: 2", "No-show: 1"}));
    EXPECT_TRUE(desk_rules::closedCounts({}).isEmpty());
}

}  // namespace
