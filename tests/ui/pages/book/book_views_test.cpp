/*
 * Checks the date and slot arithmetic behind the booking views on plain values, without any
 * widget. An appointment and the clinic's hours go in, and out come the week start, the column an
 * appointment belongs to, the slots it covers, the widened hours and the first scroll position.
 * Times are minutes from midnight, and the last two results build on each other: scrolling counts
 * its rows from the widened start, not from the clinic's opening.
 */
#include "ui/pages/book/book_views.h"

#include <gtest/gtest.h>

namespace {

// The day is a Saturday, which the hours below mark as closed. The default length of 15 is shorter
// than a slot, so rounding up to whole slots shows in the results.
MedAppt bookApptAt(int hour, int minute, int length = 15, int status = 0) {
    MedAppt a;
    a.StartAt = QDateTime(QDate(2026, 3, 7), QTime(hour, minute));
    a.DurationMin = length;
    a.Status = status;
    return a;
}

WorkHours bookClinicHours(int from = 540, int to = 1020, int slot = 20) {
    WorkHours h;
    h.days = QStringLiteral("1111110");
    h.from = from;
    h.to = to;
    h.slot = slot;
    h.explicit_ = true;
    return h;
}

}  // namespace

TEST(BookViews, AWeekStartsOnTheSaturdayOnOrBeforeTheDay) {
    struct Case {
        QDate day, start;
    };
    // The step back is (day + 1) % 7 in Qt's numbering: Friday, 5, goes back 6 days, while
    // Saturday, 6, stays where it is.
    const Case cases[] = {
        {QDate(2026, 3, 6), QDate(2026, 2, 28)},   // Friday
        {QDate(2026, 2, 28), QDate(2026, 2, 28)},  // Saturday
        {QDate(2026, 3, 1), QDate(2026, 2, 28)},   // Sunday
        {QDate(2026, 3, 29), QDate(2026, 3, 28)},  // across the spring clock change
        {QDate(2026, 1, 1), QDate(2025, 12, 27)},  // across the year
    };
    for (const Case& c : cases)
        EXPECT_EQ(book_views::weekStartOf(c.day), c.start) << c.day.toString().toStdString();
}

TEST(BookViews, TargetKeysNameDepartmentsExactlyAndDoctorsInLowerCase) {
    // The prefix keeps departments and doctors apart. Department ids that differ in case are
    // different targets, while a doctor's user name is lowered, and his department takes no part
    // in the key.
    EXPECT_EQ(book_views::targetKey({"", "", "Lab", true}), "s:Lab");
    EXPECT_EQ(book_views::targetKey({"", "", "lab", true}), "s:lab");
    EXPECT_EQ(book_views::targetKey({"Dr.Omar", "Omar", "gen", false}), "d:dr.omar");
}

TEST(BookViews, ADoctorsColumnHoldsHisAppointmentsButNoReferrals) {
    MedEssentials med;
    // The last value marks the lab as a service department. The list is needed to tell a referral
    // from the doctor's own work, as the appointment itself holds just a department id.
    med.depts = {MedDeptItem{"gen", "General", "", 0}, MedDeptItem{"lab", "Laboratory", "", 1}};
    const QuickTarget doctor{"omar", "Omar", "gen", false};
    const QuickTarget lab{"", "", "lab", true};
    const QuickTarget labUpper{"", "", "LAB", true};
    struct Case {
        const char* doctorUser;
        const char* dept;
        bool inDoctor, inLab, inLabUpper;
    };
    const Case cases[] = {
        {"OMAR", "", true, false, false},     // a clinic appointment, any case
        {"omar", "gen", true, false, false},  // his clinical department's ticket
        {"omar", "lab", false, true, false},  // a referral to a service department
        {"", "lab", false, true, false},     {"lina", "", false, false, false},
    };
    for (const Case& c : cases) {
        MedAppt a = bookApptAt(10, 0);
        a.DoctorUser = c.doctorUser;
        a.DeptId = c.dept;
        EXPECT_EQ(book_views::apptIn(a, doctor, med), c.inDoctor) << c.doctorUser << "/" << c.dept;
        EXPECT_EQ(book_views::apptIn(a, lab, med), c.inLab) << c.doctorUser << "/" << c.dept;
        EXPECT_EQ(book_views::apptIn(a, labUpper, med), c.inLabUpper) << c.doctorUser << "/" << c.dept;
    }
}

TEST(BookViews, AnAppointmentTakesEverySlotItOverlaps) {
    const WorkHours h = bookClinicHours();
    struct Case {
        int hour, minute, length, first, count;
    };
    // The start rounds down and the end rounds up. For 10:10 plus 40 minutes, 70 / 20 gives slot 3
    // and the end, 110 / 20, gives 6, so 3 slots are taken. An appointment before opening gets a
    // negative first slot: 08:50 is 10 minutes early and floors to -1.
    const Case cases[] = {
        {10, 0, 40, 3, 2},                                         // 10:00 and 10:20
        {10, 10, 40, 3, 3},                                        // 10:00, 10:20 and 10:40
        {10, 0, 20, 3, 1},  {10, 10, 20, 3, 2}, {10, 0, 0, 3, 1},  // no length: one slot
        {10, 0, 1, 3, 1},   {8, 50, 30, -1, 2},
    };
    for (const Case& c : cases) {
        const book_views::SlotSpan s = book_views::slotSpan(bookApptAt(c.hour, c.minute, c.length), h);
        EXPECT_EQ(s.first, c.first) << c.hour << ":" << c.minute << "+" << c.length;
        EXPECT_EQ(s.count, c.count) << c.hour << ":" << c.minute << "+" << c.length;
    }
}

TEST(BookViews, ViewHoursWidenByWholeSlotsToEveryLiveAppointment) {
    struct Case {
        QList<MedAppt> appts;
        int from, to;
    };
    // Both ends move in steps of the slot, so the clinic's own rows stay on their grid. 08:10 is
    // 50 minutes early, which rounds up to 3 slots: 540 - 60 = 480.
    const Case cases[] = {
        {{}, 540, 1020},
        {{bookApptAt(8, 10)}, 480, 1020},       // 3 slots earlier
        {{bookApptAt(16, 50)}, 540, 1040},      // ends 17:05: one slot later
        {{bookApptAt(16, 50, 40)}, 540, 1060},  // ends 17:30, its real end: two slots later
        {{bookApptAt(16, 40, 0)}, 540, 1020},   // no length: one slot, ends 17:00
        {{bookApptAt(7, 0, 15, 5), bookApptAt(18, 0, 15, 5)}, 540, 1020},  // cancelled ones change nothing
        {{bookApptAt(0, 5)}, 0, 1020},                                     // never before midnight
    };
    int i = 0;
    for (const Case& c : cases) {
        const WorkHours v = book_views::bookViewHours(bookClinicHours(), c.appts);
        EXPECT_EQ(v.from, c.from) << i;
        EXPECT_EQ(v.to, c.to) << i;
        // The view opens all seven days even with no appointments, so a day the clinic is closed
        // still has rows to show.
        EXPECT_EQ(v.days, "1111111") << i;
        EXPECT_EQ(v.slot, 20) << i;
        EXPECT_TRUE(v.explicit_) << i;
        ++i;
    }
}

TEST(BookViews, ScrollToNowPutsNowAnHourBelowTheTop) {
    const QDate day(2026, 3, 7);
    struct Case {
        QDate shown;
        QTime now;
        QList<MedAppt> appts;
        int offset;
    };
    // The target is an hour before now, counted in whole rows of 44 pixels: at 11:00 it is 10:00,
    // three slots after 09:00, so 132. With the 08:10 appointment the rows start at 08:00 and the
    // same moment is six slots down, 264. Closing time itself already counts as closed, so 17:00
    // gives 0.
    const Case cases[] = {
        {day, QTime(11, 0), {}, 132},
        {day, QTime(9, 30), {}, 0},                     // 09:00 is not before 08:30
        {day, QTime(11, 10), {}, 132},                  // floor(70 / 20) = 3 rows
        {day, QTime(11, 0), {bookApptAt(8, 10)}, 264},  // the view starts at 08:00
        {day, QTime(17, 0), {}, 0},                     // the clinic has closed
        {day.addDays(1), QTime(11, 0), {}, 0},          // not today
    };
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(book_views::scrollToNowOffset(bookClinicHours(), c.shown, c.appts, QDateTime(day, c.now)),
                  c.offset)
            << i;
        ++i;
    }
}
