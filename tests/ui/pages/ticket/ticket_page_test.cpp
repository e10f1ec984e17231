// The ticket screen's frame and head: the moves of each status on a copy read again, the arrival time,
// the cancel question, a ticket changed elsewhere, offline moves, a ticket without a file or gone
// from the device, the result-ready card and what its loading reads and marks.
#include "ui/pages/ticket/ticket_page.h"

#include <gtest/gtest.h>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/results_inbox.h"
#include "ui/pages/ticket/ticket_fixture.h"

namespace {

class TicketPageTest : public TicketUiTest {
  protected:
    // Taken before a tap and compared afterwards, so that earlier uploads of the same test do not
    // matter.
    qint64 apptSaves() { return server.count(QStringLiteral("Med/ApptSave")); }
    // Reads the moves off the buttons of the top page, in ascending order, so expected lists must
    // be ascending too. Target 0 is not looked for.
    QStringList movesShown() {
        QStringList keys;
        for (int target : {1, 2, 3, 4, 5})
            if (has(QStringLiteral("tkMove-%1").arg(target))) keys << QString::number(target);
        return keys;
    }
};

}  // namespace

TEST_F(TicketPageTest, EachStatusShowsItsMoves) {
    // Status 0 is booked, 1 waiting, 2 called in; 3, 4 and 5 are ends and offer nothing. From 1,
    // for example, the button for 1 is gone and 3 has joined 2 and 5.
    const QList<std::pair<int, QStringList>> cases{
        {0, {"1", "2", "5"}}, {1, {"2", "3", "5"}}, {2, {"3"}}, {3, {}}, {4, {}}, {5, {}}};
    for (const auto& [status, moves] : cases) {
        const MedAppt a = addTicket(status);
        openTicket(a.Id);
        EXPECT_EQ(movesShown(), moves) << status;
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(TicketPageTest, CallingInABookedTicketSetsTheArrivalAWaitingOneKeepsIt) {
    // addTicket leaves ArrivedAt unset, so the time found after the move was set by the move.
    const MedAppt booked = addTicket(0);
    TicketPage* page = openTicket(booked.Id);
    tapKey(QStringLiteral("tkMove-2"));
    ASSERT_TRUE(showsStatus(page, 2));
    std::optional<MedAppt> a = stored(booked.Id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Status, 2);
    EXPECT_TRUE(a->ArrivedAt.has_value());
    EXPECT_EQ(movesShown(), QStringList({"3"}));
    nav->pop();

    MedAppt waiting = addTicket(1);
    // A fixed time that differs from the 09:30 slot of addTicket, so a move that wrote its own
    // arrival would show. The ticket is already stored; the changed copy is saved again under the
    // same Id.
    const QDateTime arrived(QDate::currentDate(), QTime(8, 5));
    waiting.ArrivedAt = arrived;
    run(MedStore::saveAppt(waiting));
    page = openTicket(waiting.Id);
    tapKey(QStringLiteral("tkMove-2"));
    ASSERT_TRUE(showsStatus(page, 2));
    a = stored(waiting.Id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Status, 2);
    EXPECT_EQ(a->ArrivedAt, arrived);
    // The move is queued for the server; a cycle already running when it was saved takes it next time.
    settleSync();
    const auto row = standIn.records().row("clinic-a", testing_support::Family::Appts, waiting.Id);
    ASSERT_TRUE(row);
    // The fallback -1 is no status, so a row without the field fails instead of passing.
    EXPECT_EQ(row->value("Status", -1), 2);
}

TEST_F(TicketPageTest, CancellingAsksNamingTheDepartmentAndNoKeepsTheTicket) {
    const MedAppt a = addTicket(1);
    TicketPage* page = openTicket(a.Id);
    tapKey(QStringLiteral("tkMove-5"));
    // The ticket holds only the id "lab"; the question has to show the department's name.
    EXPECT_EQ(answerConfirm(false), "Cancel the referral to “Laboratory”?");
    // After a no there is no change to wait for, so a short pause gives an unwanted save time to
    // reach the store.
    QTest::qWait(50);
    EXPECT_EQ(stored(a.Id)->Status, 1);
    tapKey(QStringLiteral("tkMove-5"));
    EXPECT_EQ(answerConfirm(true), "Cancel the referral to “Laboratory”?");
    ASSERT_TRUE(showsStatus(page, 5));
    EXPECT_EQ(stored(a.Id)->Status, 5);
    EXPECT_TRUE(movesShown().isEmpty());
}

TEST_F(TicketPageTest, AStatusChangedElsewhereIsRefusedSavesNothingAndReloads) {
    const MedAppt a = addTicket(0);
    TicketPage* page = openTicket(a.Id);
    // The outbox must be empty before the tap, or the pending count of 0 below would say nothing
    // about the refused move.
    settleSync();
    // Another device called the patient in meanwhile; its change came in behind the page's back.
    run(run(LocalStore::db())->exec("UPDATE MedAppt SET Status = 2 WHERE Id = ?", {a.Id}));
    // The SQL went past MedStore, so what it keeps in memory is dropped; a read could otherwise
    // still give status 0.
    med_store::clearMemory();
    const qint64 saves = apptSaves();
    // The page still shows status 0 and its button for 1. The tap has to read the ticket again,
    // find 2 and refuse.
    tapKey(QStringLiteral("tkMove-1"));
    EXPECT_EQ(answerAlert(), "This appointment was changed on another device. Check the updated list.");
    ASSERT_TRUE(showsStatus(page, 2));
    EXPECT_EQ(stored(a.Id)->Status, 2);
    // The SQL changed only Status, so an arrival time here could only come from the refused move.
    EXPECT_FALSE(stored(a.Id)->ArrivedAt.has_value());
    run(SyncService::refreshPending());
    EXPECT_EQ(SyncService::pendingCount(), 0);
    EXPECT_EQ(apptSaves(), saves);
    EXPECT_EQ(movesShown(), QStringList({"3"}));
}

TEST_F(TicketPageTest, OfflineAMoveIsKeptWithoutASyncAndShownAsNotUploaded) {
    const MedAppt a = addTicket(0);
    // Uploads the new ticket first, so that the one pending entry at the end is the move.
    settleSync();
    TicketPage* page = openTicket(a.Id);
    EXPECT_FALSE(has(QStringLiteral("tkNotUploaded")));
    // Switched off only after the page has opened, so the label's absence above belongs to the
    // online state. TearDown switches it back.
    AppSession::setOffline(true);
    const qint64 saves = apptSaves();
    tapKey(QStringLiteral("tkMove-1"));
    ASSERT_TRUE(showsStatus(page, 1));
    EXPECT_EQ(stored(a.Id)->Status, 1);
    EXPECT_EQ(textOf(QStringLiteral("tkNotUploaded")), "Not uploaded yet");
    // A sync that must not start cannot be waited for; the pause gives it a chance to show up in
    // the count.
    QTest::qWait(200);
    EXPECT_EQ(apptSaves(), saves);
    EXPECT_EQ(SyncService::pendingCount(), 1);
}

TEST_F(TicketPageTest, APatientNotOnTheDeviceShowsTheTicketsNameAndAsksForACard) {
    MedPatient elsewhere;
    // This patient gets an Id but is never saved. The ticket therefore points to a file the device
    // lacks, and the page has only the name copied into the ticket.
    elsewhere.Id = MedStore::newId();
    elsewhere.Name = QStringLiteral("Omar Saleh");
    MedAppt a = addTicket(1, QStringLiteral("lab"), {}, elsewhere);
    openTicket(a.Id);
    EXPECT_EQ(textOf(QStringLiteral("tkName")), "Omar Saleh");
    EXPECT_EQ(textOf(QStringLiteral("tkNeedCard")),
              "The patient has no card: register it first for a result or a bill.");
    EXPECT_FALSE(has(QStringLiteral("tkFacts")));
    EXPECT_FALSE(has(QStringLiteral("tkSend")));
    EXPECT_FALSE(has(QStringLiteral("fold-attachments")));
    // Nobody writes the result of a ticket without a file.
    EXPECT_FALSE(has(QStringLiteral("fold-result")));
}

TEST_F(TicketPageTest, ATicketNotOnTheDeviceSaysSo) {
    // No ticket was stored under this new id. openTicket still waits for loading to end, so the
    // message is the result of a finished load.
    openTicket(MedStore::newId());
    EXPECT_EQ(textOf(QStringLiteral("tkGone")), "The referral is no longer on this device.");
    EXPECT_FALSE(has(QStringLiteral("tkHeadCard")));
}

TEST_F(TicketPageTest, TheHeadCardShowsThePatientDepartmentAndStatus) {
    MedAppt a = addTicket(1);
    a.Notes = QStringLiteral("Fasting since last night");
    a.DoctorName = QStringLiteral("Dr. Sami Haddad");
    // A code, not a name: the status line below must end with "result to Dr. Sami Haddad", not
    // with "SAMI".
    a.ForDoctor = QStringLiteral("SAMI");
    a.LocalQueueNo = 4;
    run(MedStore::saveAppt(a));
    settleSync();
    // Read from the store after the sync, since the fixture's own copy of the patient is not
    // updated by it.
    const long long fileNo = run(MedStore::get(patient.Id))->FileNo;
    ASSERT_GE(fileNo, 1);
    openTicket(a.Id);
    // section drops the part before the first separator: "x · Female · #12" leaves "Female · #12".
    EXPECT_EQ(textOf(QStringLiteral("tkFacts")).section(" · ", 1),
              "Female · " + format::ltrRun("#" + QString::number(fileNo)));
    EXPECT_EQ(textOf(QStringLiteral("tkDept")), "Laboratory · Service · Ground floor");
    EXPECT_EQ(textOf(QStringLiteral("tkStatus")),
              "Waiting · " + format::ltrRun(QDate::currentDate().toString("yyyy-MM-dd") + " 09:30") +
                  " · Dr. Sami Haddad · result to Dr. Sami Haddad");
    EXPECT_EQ(textOf(QStringLiteral("tkNote")), "Note for the department: Fasting since last night");
    EXPECT_TRUE(has(QStringLiteral("tkQueue")));
    EXPECT_FALSE(has(QStringLiteral("tkNotUploaded")));
    shots(QStringLiteral("ticket-waiting"));
}

TEST_F(TicketPageTest, AReceptionistSeesTheResultReadyCardInsteadOfTheResult) {
    const MedAppt a = addTicket(3);
    run(MedStore::addResult(a, QStringLiteral("Normal blood count"), std::nullopt, {}));
    settleSync();
    // The fixture signs in an administrator with all rights, so both are taken away, after the
    // sync has run with them. 1 | 4 is 5, which leaves out bit 2.
    essentials([](MedEssentials& m) {
        m.access = QStringLiteral("personal");
        m.rights = 1 | 4;
        m.admin = false;
    });
    main_screens::provideAction(QStringLiteral("tellResult"),
                                [](QWidget*, QVariantMap) -> QCoro::Task<bool> { co_return true; });
    openTicket(a.Id);
    EXPECT_TRUE(has(QStringLiteral("tkReady")));
    EXPECT_TRUE(has(QStringLiteral("tkReadyWa")));
    EXPECT_FALSE(has(QStringLiteral("fold-result")));
    // Provided actions live outside the page, so they are cleared to keep this one from later
    // tests.
    main_screens::clear();
}

TEST_F(TicketPageTest, OpeningMarksTheResultsSeenAndReadsThePhrasesOnce) {
    // Two earlier results of the department share a line, which makes it a frequent phrase.
    for (int i = 0; i < 2; ++i) {
        const MedAppt earlier = addTicket(3);
        run(MedStore::addResult(earlier, QStringLiteral("No growth after 48 hours"), std::nullopt, {}));
    }
    const MedAppt a = addTicket(3);
    const MedResult first = run(MedStore::addResult(a, QStringLiteral("Report one"), std::nullopt, {}));
    const MedResult second = run(MedStore::addResult(a, QStringLiteral("Report two"), std::nullopt, {}));
    settleSync();
    TicketPage* page = openTicket(a.Id);
    const QStringList seen = run(ResultsInbox::_seen()).value_or(QStringList{});
    EXPECT_TRUE(seen.contains(first.Id));
    EXPECT_TRUE(seen.contains(second.Id));
    // "Report one" and "Report two" occur once each and are no phrases; the shared line occurs
    // twice.
    EXPECT_EQ(page->phrases(), QStringList({"No growth after 48 hours"}));
    // A new frequent line appears; the open page keeps what it read first.
    for (int i = 0; i < 2; ++i) {
        const MedAppt later = addTicket(3);
        run(MedStore::addResult(later, QStringLiteral("Sample haemolysed"), std::nullopt, {}));
        run(MedStore::addResult(later, QStringLiteral("Sample haemolysed"), std::nullopt, {}));
    }
    const int loads = page->loads();
    run(page->load());
    // Proves that a second load ran, so the unchanged phrases below are not just the effect of a
    // load that never happened.
    EXPECT_GT(page->loads(), loads);
    EXPECT_EQ(page->phrases(), QStringList({"No growth after 48 hours"}));
}

TEST_F(TicketPageTest, TheMainPagesTicketScreenIsThisTicketsPage) {
    main_screens::clear();
    main_screens::provideBuiltIns();
    const MedAppt a = addTicket(1);
    QWidget* made = main_screens::make(main_screens::ticket, {{QStringLiteral("id"), a.Id}});
    auto* page = qobject_cast<TicketPage*>(made);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->apptId(), a.Id);
    // The page was never put on the navigation stack, so the test deletes it itself.
    delete made;
    main_screens::clear();
}
