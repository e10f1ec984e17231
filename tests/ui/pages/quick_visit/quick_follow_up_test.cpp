// The quick visit's follow-up: the chip a stored follow-up reads as, and the time the follow-up
// appointment is booked at among the doctor's appointments of that day.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/l10n/l10n.h"
#include "data/records/med_appt.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_essentials.h"
#include "data/records/med_visit.h"
#include "data/records/work_hours.h"
#include "support/async.h"
#include "ui/pages/quick_visit/quick_follow_up.h"

namespace {

// Wednesday 2026-03-04, 11:20; a week later is Wednesday 2026-03-11.
const QDateTime kFuVisitAt(QDate(2026, 3, 4), QTime(11, 20));
// Seven days after the visit's day. The expected times below are built from this constant while
// the tested day comes from the visit time, so the two dates must move together.
const QDate kFuWeekLater(2026, 3, 11);

// One flag per weekday, starting with Sunday: in "1110111" the fourth flag closes Wednesday.
// Opening and closing are minutes from midnight, 540 and 1020, so with 20-minute slots the last
// one starts at 16:40.
WorkHours fuHours(const char* days) {
    WorkHours h;
    h.days = QString::fromLatin1(days);
    h.from = 9 * 60;
    h.to = 17 * 60;
    h.slot = 20;
    return h;
}

// An appointment on the week-later day. The slot test keeps only its time of day and sets the date
// again. The defaults make it one that takes its slot: status 0 and no department.
MedAppt fuAppt(const char* doctor, int hour, int minute, int status = 0, const char* dept = "") {
    MedAppt a;
    a.DoctorUser = QString::fromLatin1(doctor);
    a.StartAt = QDateTime(kFuWeekLater, QTime(hour, minute));
    a.Status = status;
    a.DeptId = QString::fromLatin1(dept);
    return a;
}

// Every slot of the week-later day from `fromHour` on, for the doctor.
QList<MedAppt> fuBookedFrom(int fromHour, int fromMinute) {
    QList<MedAppt> out;
    // The step repeats the slot length of fuHours, and the condition keeps the last appointment
    // inside working hours. From 09:00 this gives 24 appointments, the last at 16:40, and from
    // 11:20 it gives 17.
    for (int m = fromHour * 60 + fromMinute; m + 20 <= 17 * 60; m += 20)
        out << fuAppt("Sami", m / 60, m % 60);
    return out;
}

// Two departments that differ in kind: a ticket of the lab leaves the doctor's slot free, one of
// surgery takes it. The id "gone" used by a case must stay out of this list, since that case is
// about an unknown department.
MedEssentials fuEssentials() {
    MedEssentials med;
    MedDeptItem lab;
    lab.id = QStringLiteral("lab");
    lab.kind = 1;
    MedDeptItem surgery;
    surgery.id = QStringLiteral("surgery");
    surgery.kind = 0;
    med.depts = {lab, surgery};
    return med;
}

}  // namespace

// The search runs from the visit's time to closing, then goes back to opening, and falls back on
// the opening slot when the day is full. With 11:20 and 11:40 taken the answer is 12:00; with
// everything from 11:20 on taken it is 09:00. The doctor's name matches in any letter case, as
// "sami" and "SAMI" both block "Sami".
TEST(QuickFollowUp, BooksTheDoctorsFirstFreeSlotFromTheVisitsTimeOfDay) {
    struct Case {
        const char* name;
        const char* days;
        QList<MedAppt> appts;
        QDateTime expected;
    };
    const QList<MedAppt> full = fuBookedFrom(9, 0);
    const Case cases[] = {
        {"11:20 and 11:40 taken",
         "1111111",
         {fuAppt("sami", 11, 20), fuAppt("SAMI", 11, 40)},
         QDateTime(kFuWeekLater, QTime(12, 0))},
        {"nothing taken", "1111111", {}, QDateTime(kFuWeekLater, QTime(11, 20))},
        {"taken from 11:20 on, free at 09:00", "1111111", fuBookedFrom(11, 20),
         QDateTime(kFuWeekLater, QTime(9, 0))},
        {"taken at 09:00 and from 09:40 on: the first free slot", "1111111",
         QList<MedAppt>{fuAppt("sami", 9, 0)} + fuBookedFrom(9, 40), QDateTime(kFuWeekLater, QTime(9, 20))},
        {"every slot taken: the first slot", "1111111", full, QDateTime(kFuWeekLater, QTime(9, 0))},
        {"another doctor's", "1111111", {fuAppt("nour", 11, 20)}, QDateTime(kFuWeekLater, QTime(11, 20))},
        {"cancelled", "1111111", {fuAppt("sami", 11, 20, 5)}, QDateTime(kFuWeekLater, QTime(11, 20))},
        {"a service department's ticket",
         "1111111",
         {fuAppt("sami", 11, 20, 0, "lab")},
         QDateTime(kFuWeekLater, QTime(11, 20))},
        {"an unknown department's ticket",
         "1111111",
         {fuAppt("sami", 11, 20, 0, "gone")},
         QDateTime(kFuWeekLater, QTime(11, 20))},
        {"a clinical department's ticket with the doctor",
         "1111111",
         {fuAppt("sami", 11, 20, 0, "surgery")},
         QDateTime(kFuWeekLater, QTime(11, 40))},
        {"before opening and at closing mark nothing",
         "1111111",
         {fuAppt("sami", 8, 40), fuAppt("sami", 17, 0)},
         QDateTime(kFuWeekLater, QTime(11, 20))},
        {"Wednesday closed: Thursday",
         "1110111",
         {fuAppt("sami", 11, 20)},
         QDateTime(kFuWeekLater.addDays(1), QTime(11, 40))},
        {"no working day: a week on at 10:00",
         "0000000",
         {},
         QDateTime(kFuWeekLater.addDays(7), QTime(10, 0))},
    };
    const MedEssentials med = fuEssentials();
    // Each case goes the way a booking does: the chip gives a day, the working hours move it to an
    // open one, and the slot is then looked for on that day.
    for (const Case& c : cases) {
        const WorkHours hours = fuHours(c.days);
        QuickFollowUp fu;
        fu.days = 7;
        const std::optional<QDateTime> day = fu.day(kFuVisitAt);
        // The day is dereferenced just below, so an empty one has to end the test here.
        ASSERT_TRUE(day) << c.name;
        const QDate working = quick_follow_up::workingDay(hours, day->date());
        QList<MedAppt> appts;
        // Taken by value because the cases are const. The appointments move to the working day,
        // otherwise the closed Wednesday case would not find 11:20 taken on Thursday and could not
        // expect 11:40.
        for (MedAppt a : c.appts) {
            a.StartAt = QDateTime(working, a.StartAt.time());
            appts << a;
        }
        // The time of day comes from the visit itself, because the day a chip gives is at
        // midnight.
        const QDateTime got =
            quick_follow_up::slotOn(hours, working, kFuVisitAt.time(), appts, QStringLiteral("Sami"), med);
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.toString(Qt::ISODate).toStdString();
    }
}

TEST(QuickFollowUp, SaysThePlannedTime) {
    // The language is set first because the prefix checked below is the English text.
    testing_support::run(L::setLang(QStringLiteral("en")));
    const QString note = quick_follow_up::note(QDateTime(kFuWeekLater, QTime(12, 0)));
    EXPECT_TRUE(note.startsWith(QStringLiteral("Booked automatically: "))) << note.toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral(" · 12:00"))) << note.toStdString();
    // The day of the month is looked for alone, which leaves the date's format open. Neither the
    // prefix nor "12:00" contains "11", so only the date can satisfy this.
    EXPECT_TRUE(note.contains(QStringLiteral("11"))) << note.toStdString();
}

// Reads a stored follow-up into a chip and back into the day a save would store. Only 7, 14, 30
// and 90 days have chips here; 10 days, the visit's own day and an earlier day become an own date.
// The visit's day cannot be kept as 0 days, since 0 stands for no follow-up.
TEST(QuickFollowUp, AStoredFollowUpReadsAsItsChipOrItsOwnDate) {
    struct Case {
        const char* name;
        std::optional<QDateTime> stored;
        int days;
        QDate date;
        std::optional<QDateTime> day;  // what a save stores again
    };
    const QDate visitDay = kFuVisitAt.date();
    // Midnight is the form a save gives back, so a follow-up stored at 15:30 is expected to lose
    // its time.
    const auto at = [&](int n) {
        return std::optional<QDateTime>(QDateTime(visitDay.addDays(n), QTime(0, 0)));
    };
    const Case cases[] = {
        {"none", std::nullopt, 0, {}, std::nullopt},
        {"7 days", at(7), 7, {}, at(7)},
        {"14 days", at(14), 14, {}, at(14)},
        {"30 days", at(30), 30, {}, at(30)},
        {"90 days", at(90), 90, {}, at(90)},
        {"7 days, stored at another time of day",
         QDateTime(visitDay.addDays(7), QTime(15, 30)),
         7,
         {},
         at(7)},
        {"10 days", at(10), QuickFollowUp::ownDate, visitDay.addDays(10), at(10)},
        {"the visit's own day is kept", at(0), QuickFollowUp::ownDate, visitDay, at(0)},
        {"before the visit", at(-3), QuickFollowUp::ownDate, visitDay.addDays(-3), at(-3)},
    };
    for (const Case& c : cases) {
        MedVisit v;
        v.VisitDate = kFuVisitAt;
        v.FollowUp = c.stored;
        const QuickFollowUp fu = QuickFollowUp::of(v);
        EXPECT_EQ(fu.days, c.days) << c.name;
        EXPECT_EQ(fu.date, c.date) << c.name;
        EXPECT_EQ(fu.day(v.VisitDate), c.day) << c.name;
    }
}

TEST(QuickFollowUp, AChipCountsCalendarDaysFromTheVisitsDay) {
    const QDateTime lateVisit(QDate(2026, 1, 31), QTime(16, 45));
    QuickFollowUp fu;
    fu.days = 30;
    // Thirty days from 31 January 2026 pass the 28 days of February and end on 2 March; the
    // visit's 16:45 is dropped.
    EXPECT_EQ(fu.day(lateVisit), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    fu.days = 0;
    EXPECT_EQ(fu.day(lateVisit), std::nullopt);
    // An own date with no date set gives no day, just as 0 days does.
    fu.days = QuickFollowUp::ownDate;
    EXPECT_EQ(fu.day(lateVisit), std::nullopt);
}
