// The appointment book page: its reads and their generations, the refresh after pulls, the changes
// of day, view and size, and the dialogs it opens by itself.
#include "ui/pages/appointments/appointments_page.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QScrollBar>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/db/clinic_db.h"
#include "data/local/local_store.h"
#include "sync/pull_counts.h"
#include "sync/pulled_feed.h"
#include "ui/pages/appointments/appointments_page_fixture.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/pages/book/book_week_grid.h"
#include "ui/pages/book/free_cells.h"

namespace {

// Opens the appointment book at a chosen width and checks which reads it starts and what it shows
// once they are done. A test changes the day, view or column through the page's own methods,
// settles the pending work, then compares counters, ids and widgets looked up by object name. The
// two coroutines at the top serve the test that has to look at the page while a read is
// outstanding: they keep a store transaction open until a promise is finished.
QCoro::Task<> apptPageWaitIn(ClinicTx& tx, QFuture<void> release) {
    QCoro::Task<qint64> first = tx.scalarInt(QStringLiteral("SELECT 1"));
    co_await first;
    co_await release;
}

// Holds the store's gate until `release` finishes: every read started meanwhile waits behind it, however
// long the test takes.
QCoro::Task<> apptPageHeldGate(QFuture<void> release) {
    // The shared pointer lives in the coroutine frame, so the database object outlasts the
    // suspended transaction.
    const std::shared_ptr<ClinicDb> db = LocalStore::current();
    // The lambda is no coroutine itself: it passes the future by value into apptPageWaitIn, whose
    // frame keeps its own copy, so the wait does not depend on the lambda's captures.
    QCoro::Task<> holding = db->transaction([release](ClinicTx& tx) { return apptPageWaitIn(tx, release); });
    co_await holding;
}

TEST_F(AppointmentsPageTest, APullReloadsTheDayOnlyWhenItBroughtAppointments) {
    openBook(900);
    // Opening the page has read the day already, so the test compares with the count at this point
    // and not with a fixed number.
    const int reads = book->dayReads();
    PullCounts visits;
    visits.visits = 3;
    visits.patients = 1;
    SyncService::pulled()->send(visits);
    // Settling before the comparison matters: a reload started by mistake might otherwise be
    // counted after the check had passed.
    settleBook();
    EXPECT_EQ(book->dayReads(), reads);
    PullCounts appts;
    appts.appointments = 1;
    SyncService::pulled()->send(appts);
    settleBook();
    EXPECT_EQ(book->dayReads(), reads + 1);
}

TEST_F(AppointmentsPageTest, TwoQuickDayChangesShowOnlyTheSecondDay) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate today = format::today().date();
    const MedAppt first = addAppt(p, 0, QDateTime(today.addDays(1), QTime(10, 0)));
    const MedAppt second = addAppt(p, 0, QDateTime(today.addDays(2), QTime(11, 0)));
    openBook(900);
    book->_pickDay(today.addDays(1));
    // There is no settling between the two picks, so the second arrives while the first day's read
    // may still be running. Whichever read ends last, the list must hold the second day's
    // appointment alone.
    book->_pickDay(today.addDays(2));
    settleBook();
    EXPECT_EQ(book->day(), today.addDays(2));
    EXPECT_EQ(idsOf(book->appts()), QStringList{second.Id});
    EXPECT_FALSE(book->findChild<QWidget*>(QStringLiteral("apptRow-") + first.Id));
    EXPECT_TRUE(book->findChild<QWidget*>(QStringLiteral("apptRow-") + second.Id));
    EXPECT_FALSE(
        pictures::save(nav_->grab().toImage(), QStringLiteral("appointments"), QStringLiteral("day-list"))
            .isEmpty());
    // The counts cover the chosen week and the shown month together.
    EXPECT_EQ(book->counts().value(format::ymd(today.addDays(1))), 1);
    EXPECT_EQ(book->counts().value(format::ymd(today.addDays(2))), 1);
}

TEST_F(AppointmentsPageTest, WhileAnotherDayIsReadTheShownDayStaysAndNoFreeSlotBooks) {
    // Hours from 8 to 18 cover both cells used below, 10:00 and 11:00, and the cell names carry
    // the doctor's user name, so "sami" has to be among the clinic's doctors.
    clinicHours(8, 18);
    clinicDoctors({MedDoctorItem("sami", "Dr Sami", "")});
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate today = format::today().date();
    addAppt(p, 0, QDateTime(today.addDays(2), QTime(10, 0)), std::nullopt, QStringLiteral("sami"));
    openBook(1200);
    book->_pickDay(today.addDays(1));
    settleBook();
    ASSERT_TRUE(book->dayCurrent());

    QPromise<void> release;
    // Started but not finished, the promise keeps its future open until finish() below lets the
    // gate go.
    release.start();
    // A QCoro task starts running at the call, so the gate is asked for before the day is picked
    // and the read of that day queues behind it.
    QCoro::Task<> holding = apptPageHeldGate(release.future());
    book->_pickDay(today.addDays(2));
    // Runs just the pending events; the read itself cannot complete before the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(book->day(), today.addDays(2));
    EXPECT_FALSE(book->dayCurrent());
    auto* grid = on<BookDayGrid>(QStringLiteral("apDayGrid"));
    ASSERT_TRUE(grid);
    // The chosen day is already two days ahead while the grid still draws tomorrow. dayCurrent()
    // is false for as long as the two differ.
    EXPECT_EQ(grid->input().day, today.addDays(1));
    // The shown day's 10:00 is free, the chosen day's is not: until the read arrives nothing books.
    free_cells::tap(book, QStringLiteral("free-d:sami-10:00"));
    EXPECT_FALSE(dialogOpen(QStringLiteral("prompt")));

    release.finish();
    // The holding transaction is run to its end first, so the read waiting behind it can go on
    // when the book is settled.
    testing_support::run(std::move(holding));
    settleBook();
    EXPECT_FALSE(dialogOpen(QStringLiteral("prompt")));
    EXPECT_TRUE(book->dayCurrent());
    // Looked up again, because the arrived read may have replaced the grid the old pointer names.
    grid = on<BookDayGrid>(QStringLiteral("apDayGrid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->input().day, today.addDays(2));
    // Sami's appointment takes 10:00 on this day, so that cell is gone, while 11:00 is free and a
    // tap on it asks who to book.
    EXPECT_FALSE(free_cells::find(book, QStringLiteral("free-d:sami-10:00")));
    free_cells::tap(book, QStringLiteral("free-d:sami-11:00"));
    QDialog* who = dialog(QStringLiteral("prompt"));
    ASSERT_TRUE(who);
    answer(who, QStringLiteral("prompt-cancel"));
    settleBook();
}

TEST_F(AppointmentsPageTest, AnUnchangedDayIsNotRebuilt) {
    openBook(900);
    const int applied = book->dayApplied();
    const int rebuilds = book->rebuilds();
    // Run directly and to its end, with nothing changed in the store, so the day read returns what
    // is already shown.
    testing_support::run(book->_load());
    EXPECT_EQ(book->dayApplied(), applied);
    EXPECT_EQ(book->rebuilds(), rebuilds + 1);  // the book read of counts and week, not the day
}

TEST_F(AppointmentsPageTest, AResizeAcrossTheWideWidthKeepsDayViewAndFilter) {
    // 999 and 1000 are the two sides of the limit: the first is still narrow, the second is wide.
    openBook(999);
    EXPECT_FALSE(book->wide());
    const QDate other = format::today().date().addDays(3);
    book->_pickDay(other);
    book->_setDept(QStringLiteral("c1"));
    book->_setView(1);
    settleBook();
    nav_->resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(book->wide());
    EXPECT_EQ(book->day(), other);
    EXPECT_EQ(book->view(), 1);
    EXPECT_EQ(book->deptFilter(), "c1");
    nav_->resize(999, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(book->wide());
    EXPECT_EQ(book->day(), other);
}

TEST_F(AppointmentsPageTest, TheWeekViewReadsTheWeekOfTheUsersOwnColumn) {
    MedEssentials med = AppSession::med();
    // Sami is listed before Omar, so a week that simply took the first doctor would bring the
    // wrong appointment.
    med.doctors = {MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("omar", "Dr Omar", "")};
    AppSession::setMed(med);
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const QDate today = format::today().date();
    const MedAppt mine = addAppt(p, 0, QDateTime(today, QTime(23, 0)), std::nullopt, QStringLiteral("omar"));
    addAppt(p, 0, QDateTime(today, QTime(23, 10)), std::nullopt, QStringLiteral("sami"));
    openBook(900);
    EXPECT_TRUE(book->weekAppts().isEmpty());  // the day view reads no week
    book->_setView(1);
    settleBook();
    EXPECT_FALSE(book->weekLoading());
    EXPECT_EQ(idsOf(book->weekAppts()), QStringList{mine.Id});
    // Another target reads its week; the same target again reads nothing.
    const std::optional<QuickTarget> target = book->_weekTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->userName, "omar");
    const QuickTarget sami{QStringLiteral("sami"), QStringLiteral("Dr Sami"), QString(), false};
    book->_pickWeekCol(sami);
    settleBook();
    EXPECT_EQ(book->weekAppts().size(), 1);
    // One appointment that is not the first one: it can only be Sami's of 23:10.
    EXPECT_NE(idsOf(book->weekAppts()), QStringList{mine.Id});
    const int rebuilds = book->rebuilds();
    book->_pickWeekCol(sami);
    // Checked without settling: a read started by the repeated pick would show here as loading.
    EXPECT_FALSE(book->weekLoading());
    EXPECT_EQ(book->rebuilds(), rebuilds);
}

TEST_F(AppointmentsPageTest, TheWeekGridKeepsTheScrollOfTheGridShownBeforeIt) {
    MedEssentials med = AppSession::med();
    med.doctors = {MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("omar", "Dr Omar", "")};
    AppSession::setMed(med);
    clinicHours(6, 22);
    openBook(1400);
    book->_setView(1);
    settleBook();
    // The scroll to now that follows the first frame, and the layout that sizes the grid.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    auto* first = on<BookWeekGrid>(QStringLiteral("apWeekGrid"));
    ASSERT_TRUE(first && first->verticalBar());
    // setValue cuts a value down to the maximum, so the range has to reach beyond 37 or the
    // comparison at the end would prove nothing.
    ASSERT_GT(first->verticalBar()->maximum(), 40);
    // The user scrolls the week, then picks another column: its week opens where the first was.
    first->verticalBar()->setValue(37);
    book->_pickWeekCol({QStringLiteral("sami"), QStringLiteral("Dr Sami"), QString(), false});
    settleBook();
    auto* next = on<BookWeekGrid>(QStringLiteral("apWeekGrid"));
    ASSERT_TRUE(next && next->verticalBar());
    EXPECT_EQ(next->verticalBar()->value(), 37);
}

TEST_F(AppointmentsPageTest, OpenedForAWalkInItAsksWhoAfterItsFirstFrame) {
    openBook(900, false, QStringLiteral("walkIn"));
    QDialog* who = dialog(QStringLiteral("prompt"));
    ASSERT_TRUE(who);
    EXPECT_EQ(who->windowTitle(), L::t(QStringLiteral("med.apWalkIn")));
    // Cancelling ends the question, so no dialog is left waiting when the test is over.
    answer(who, QStringLiteral("prompt-cancel"));
    settleBook();
}

TEST_F(AppointmentsPageTest, OpenedPlainItAsksNothingAndTheEmbeddedQueueReadsNoBook) {
    openBook(900);
    EXPECT_FALSE(dialog(QStringLiteral("prompt")));
    closePage();
    // The same page opened embedded, at the width of a side column; the first one is closed before
    // it.
    openBook(400, true);
    EXPECT_TRUE(book->counts().isEmpty());
    // The desk queue offers booking, but no grid and no calendar.
    EXPECT_TRUE(on(QStringLiteral("apBook")));
    EXPECT_FALSE(on(QStringLiteral("apDayGrid")));
    EXPECT_FALSE(on(QStringLiteral("apMonth")));
}

}  // namespace
