// The one-step call-in that starts the visit: the re-read, the save that reaches the server and the
// visit it opens.
#include <gtest/gtest.h>

#include <memory>

#include "core/env/clock.h"
#include "ui/pages/appointments/book_fixture.h"
#include "ui/pages/appointments/call_in.h"

namespace {

TEST_F(BookTest, CallingInABookingStampsTheArrivalSavesAndOpensTheVisit) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt booked = addAppt(p, 0, Clock::now().addSecs(600));
    const auto context = std::make_unique<QWidget>();
    const QDateTime before = Clock::now();
    testing_support::run(appointments_page::callInAndVisit(context.get(), booked));

    const MedAppt after = stored(booked.Id);
    EXPECT_EQ(after.Status, 2);
    ASSERT_TRUE(after.ArrivedAt);
    // The second of slack lets an arrival cut to whole seconds pass.
    EXPECT_GE(*after.ArrivedAt, before.addSecs(-1));
    EXPECT_TRUE(servedWithStatus(booked.Id, 2));
    ASSERT_EQ(visitsOpened.size(), 1);
    EXPECT_EQ(visitsOpened[0].value("patientId").toString(), p.Id);
    EXPECT_FALSE(visitsOpened[0].value("callIn").toBool());
}

TEST_F(BookTest, CallingInAWaitingPatientKeepsTheArrival) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // Half an hour ago differs from both the start, an hour ago, and the present, so neither a
    // fresh stamp nor the start time could pass for the kept arrival.
    const QDateTime arrived = Clock::now().addSecs(-1800);
    const MedAppt waiting = addAppt(p, 1, Clock::now().addSecs(-3600), arrived);
    const auto context = std::make_unique<QWidget>();
    testing_support::run(appointments_page::callInAndVisit(context.get(), waiting));
    const MedAppt after = stored(waiting.Id);
    EXPECT_EQ(after.Status, 2);
    ASSERT_TRUE(after.ArrivedAt);
    EXPECT_EQ(after.ArrivedAt->toSecsSinceEpoch(), arrived.toSecsSinceEpoch());
}

TEST_F(BookTest, CallingInWhatIsNoLongerBookedOrWaitingWritesNothingButStillOpensTheVisit) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    for (int status : {2, 3, 5}) {
        const MedAppt moved = addAppt(p, status, Clock::now());
        MedAppt shown = moved;
        shown.Status = 0;  // the caller's copy is older than the stored one
        const auto context = std::make_unique<QWidget>();
        // Taken after addAppt, so the write that set up the appointment is already on the server
        // and a count of 0 speaks for the call-in alone.
        const qint64 mark = apptWritesAfterSync();
        testing_support::run(appointments_page::callInAndVisit(context.get(), shown));
        EXPECT_EQ(stored(moved.Id).Status, status);
        EXPECT_EQ(apptWritesSince(mark), 0) << status;
    }
    EXPECT_EQ(visitsOpened.size(), 3);
}

TEST_F(BookTest, CallingInWithoutTheRightToMoveOrWithoutAFileOpensNoMoreThanItShould) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // Status 1 would allow a call-in; what stops it is the doctor, sami, while omar is signed in
    // without rights.
    const MedAppt others = addAppt(p, 1, Clock::now(), Clock::now(), QStringLiteral("sami"));
    const MedAppt byName = addAppt(std::nullopt, 1, Clock::now());
    MedEssentials med = AppSession::med();
    med.rights = 0;  // no book right, and the first one is another doctor's
    AppSession::setMed(med);
    const auto context = std::make_unique<QWidget>();
    testing_support::run(appointments_page::callInAndVisit(context.get(), others));
    EXPECT_EQ(stored(others.Id).Status, 1);
    // The refused move leaves the status at 1, yet the patient has a file, so the visit still
    // opens.
    EXPECT_EQ(visitsOpened.size(), 1);
    testing_support::run(appointments_page::callInAndVisit(context.get(), byName));
    EXPECT_EQ(visitsOpened.size(), 1);  // no patient file, no visit
}

}  // namespace
