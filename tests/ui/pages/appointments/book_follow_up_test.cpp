// The follow-up a closed visit puts into the book: its time, its fields, its outbox entry and the
// server's copy.
#include "ui/pages/appointments/book_follow_up.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"
#include "ui/pages/appointments/book_fixture.h"

namespace {

// Books follow-up visits through bookFollowUp and compares the appointment kept in the local
// store, the outbox entry and the server's copy. The work hours, the signed-in doctor and the
// departments all come from AppSession, so each test changes a copy of the session data and puts
// it back before booking. The write counts are differences from a mark taken once the outbox is
// empty.
TEST_F(BookTest, AFollowUpIsBookedAtTenWithTheSignedInDoctorOnOpenAndClosedDaysAlike) {
    const QDate openDay = format::today().date().addDays(9);
    const QDate closedDay = format::today().date().addDays(10);
    MedEssentials med = AppSession::med();
    WorkHours hours;
    // Sunday first: every weekday but the closed day's.
    hours.days = QStringLiteral("1111111");
    // Qt numbers Monday 1 to Sunday 7, while this string starts at Sunday, so the remainder moves
    // Sunday to 0 and leaves the rest: a Wednesday is 3 and clears the fourth character.
    hours.days[closedDay.dayOfWeek() % 7] = u'0';
    med.hours = hours;
    med.doctor.fullName = QStringLiteral("Dr Omar Haddad");
    AppSession::setMed(med);
    ASSERT_FALSE(hours.works(closedDay));
    ASSERT_TRUE(hours.works(openDay));
    const MedPatient p = addPatient(QStringLiteral("Rana"), QStringLiteral("0790000001"));

    for (const QDate& day : {openDay, closedDay}) {
        // Draining the outbox on each round keeps the first day's booking out of the second day's
        // count.
        const qint64 mark = apptWritesAfterSync();
        const MedAppt made = testing_support::run(appointments_page::bookFollowUp(p, day));
        // An entry that is sent moves from the pending count to the server's count, so the sum
        // stays at 1 whichever side holds it.
        ASSERT_FALSE(made.Id.isEmpty());
        // The pending count is refreshed before it completes (unless a background tick sent it since).
        EXPECT_EQ(SyncService::pendingCount() + server.count("Med/ApptSave") - mark, 1)
            << format::ymd(day).toStdString();
        const MedAppt kept = stored(made.Id);
        EXPECT_EQ(kept.StartAt, QDateTime(day, QTime(10, 0)));
        EXPECT_EQ(kept.Status, 0);
        EXPECT_EQ(kept.Kind, "followup");
        EXPECT_EQ(kept.DurationMin, 15);
        EXPECT_EQ(kept.PatientId.value_or(QString()), p.Id);
        EXPECT_EQ(kept.PatientName, "Rana");
        EXPECT_EQ(kept.Phone, "0790000001");
        EXPECT_EQ(kept.DoctorUser, AppSession::userName());
        EXPECT_EQ(kept.DoctorName, "Dr Omar Haddad");
        EXPECT_EQ(apptWritesSince(mark), 1);
        EXPECT_TRUE(servedAs(made.Id, [](const OJson& row) {
            return row.value("Kind", std::string()) == "followup" && row.value("Status", -1) == 0;
        }));
    }
}

TEST_F(BookTest, AFollowUpOfADoctorWithOneDepartmentTakesThatDepartment) {
    MedEssentials med = AppSession::med();
    med.depts = {MedDeptItem{QStringLiteral("c1"), QStringLiteral("Dental"), QString(), 0}};
    // The entry must carry the signed-in user name, as the department is found through that
    // doctor's own c1.
    med.doctors = {MedDoctorItem(AppSession::userName(), QStringLiteral("Dr Omar"), QString(), QString(), 2,
                                 QStringLiteral("c1"))};
    AppSession::setMed(med);
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt made =
        testing_support::run(appointments_page::bookFollowUp(p, format::today().date().addDays(3)));
    EXPECT_EQ(stored(made.Id).DeptId, "c1");
}

}  // namespace
