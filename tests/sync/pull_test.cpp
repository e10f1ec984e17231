/*
 * Checks how a pull asks the server for changes page by page, merges them into the local store and
 * remembers where to continue. Most tests script the replies of `Med/Changes`, run `pullCore`,
 * then look at three places: the requests the server logged, the stored cursors and epoch, and the
 * local tables. A page's cursors go into the next request and are also stored, so a pull that
 * breaks off resumes after the last page that was kept. Rows that cannot be read are set aside and
 * do not stop the pull.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core/l10n/l10n.h"
#include "sync/pull_refused.h"
#include "sync/sync_fixture.h"
#include "sync/sync_trace.h"

using testing_support::run;

namespace {

// The stamp is the server's position for the row; the scripts pair it with a `maxStamp` at least
// as high, which becomes the next `since`.
OJson patientRow(const QString& id, const QString& name, long long stamp) {
    return OJson{{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"ServerStamp", stamp}};
}

class SyncPull : public SyncTest {
  protected:
    // Answers the change feed with the pages in turn (the last one again when they run out).
    void script(QList<OJson> pages) {
        // The handler outlives this call, so the pages and the counter are held by shared
        // pointers. The lock guards both in case the server answers on another thread.
        auto shared = std::make_shared<std::pair<std::mutex, QList<OJson>>>();
        shared->second = std::move(pages);
        auto served = std::make_shared<int>(0);
        server.handle("Med/Changes", [shared, served](const ClinicRequest&) {
            std::lock_guard<std::mutex> lock(shared->first);
            // With two pages, requests one to four get pages 0, 1, 1, 1. The list must hold at
            // least one page, or the index would be -1.
            const int at = std::min<int>(*served, shared->second.size() - 1);
            ++*served;
            return ClinicReply::json(shared->second[at]);
        });
    }
    // `pullCore` throws `PullRefused` on a refusal, unlike `SyncService::pull`, which returns the
    // reason beside the row count.
    PullCounts pull() { return run(SyncService::pullCore(scope)); }
    // Reads what is stored, not what is in memory; with nothing stored it gives an empty value
    // instead of failing.
    Js cursors() { return Js(run(LocalStore::getJson(SyncService::cursorKey(slug))).value_or(OJson())); }
    QString field(int request, const char* name) {
        return server.requests("Med/Changes").at(request).field(name).value_or("<absent>");
    }
};

TEST_F(SyncPull, TheFirstPullAsksFromZeroWithNoEpoch) {
    script({OJson{{"ok", true}}});
    pull();
    for (const char* name : {"since", "sinceVisits", "sinceAttach", "sinceAppt", "sinceResult"})
        EXPECT_EQ(field(0, name), "0") << name;
    // The epoch field is sent even when none is known, as an empty text.
    EXPECT_EQ(field(0, "epoch"), "");
    EXPECT_GT(SyncService::lastPullUtc().toSecsSinceEpoch(), 0);
}

TEST_F(SyncPull, PagesAreAppliedCountedAndTheirCursorsCarriedToTheNextRequest) {
    // The second page gives `maxStamp` as the text "9" and no epoch, so the test also covers a
    // number sent as text. Its `more` set to false ends the paging.
    script({
        OJson{{"ok", true},
              {"patients", {patientRow("p1", "Rana", 5), patientRow("p2", "Sami", 6)}},
              {"maxStamp", 6},
              {"maxVisitStamp", 3},
              {"maxAttachStamp", 0},
              {"maxApptStamp", 0},
              {"maxResultStamp", 0},
              {"epoch", "E7"},
              {"more", true}},
        OJson{{"ok", true},
              {"patients", {patientRow("p3", "Lama", 9)}},
              {"maxStamp", "9"},
              {"maxVisitStamp", 3},
              {"maxAttachStamp", 0},
              {"maxApptStamp", 0},
              {"maxResultStamp", 0},
              {"more", false}},
    });
    // The counts add up over the pages: 2 patients from the first and 1 from the second.
    const PullCounts counts = pull();
    EXPECT_EQ(counts.patients, 3);
    EXPECT_EQ(server.count("Med/Changes"), 2);
    // The second request carries the first page's cursors (6 and 3) and its epoch, while the
    // stored cursor ends at 9 from the last page.
    EXPECT_EQ(field(1, "since"), "6");
    EXPECT_EQ(field(1, "sinceVisits"), "3");
    EXPECT_EQ(field(1, "epoch"), "E7");
    EXPECT_EQ(cursors().raw().dump(), R"({"Patients":9,"Visits":3,"Attachments":0,"Appts":0,"Results":0})");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient WHERE Scope = ?", {slug}).toInt(), 3);
}

TEST_F(SyncPull, PagingEndsWhenNoCursorAdvancesOrAfterFiftyPages) {
    // The server claims there is more, but the cursor stays at 0, so asking again would bring the
    // same page without end. One request is the limit here.
    script({OJson{{"ok", true}, {"maxStamp", 0}, {"more", true}}});
    pull();
    EXPECT_EQ(server.count("Med/Changes"), 1);

    server.clearLog();
    // Each reply raises the stamp (101, 102, 103 and so on) and promises more, so only the page
    // limit can end this pull. The counter is atomic because the handler may run on another
    // thread.
    auto n = std::make_shared<std::atomic<long long>>(100);
    server.handle("Med/Changes", [n](const ClinicRequest&) {
        return ClinicReply::ok({{"maxStamp", ++*n}, {"more", true}});
    });
    pull();
    EXPECT_EQ(server.count("Med/Changes"), SyncService::maxPages);
}

// Leaving a cursor out keeps it: storing 0 would fetch the whole family again next time.
TEST_F(SyncPull, ACursorTheReplyLeavesOutKeepsItsValue) {
    // The key "patients" is in lower case on purpose: its 40 must still be found, and it is
    // written back as "Patients".
    run(LocalStore::setJson(
        SyncService::cursorKey(slug),
        OJson{{"patients", 40}, {"Visits", 30}, {"Attachments", 20}, {"Appts", 10}, {"Results", 5}}));
    // Only the visits cursor moves, from 30 to 31; the other four must come out as they went in.
    script({OJson{{"ok", true}, {"maxVisitStamp", 31}}});
    pull();
    EXPECT_EQ(field(0, "since"), "40");  // read without regard to case
    EXPECT_EQ(cursors().raw().dump(),
              R"({"Patients":40,"Visits":31,"Attachments":20,"Appts":10,"Results":5})");
}

TEST_F(SyncPull, AResetDropsTheCleanCopyAndTakesTheNewCursorsEvenWhenLower) {
    // The cursors start far above the new ones, so a rule that only lets cursors grow would keep
    // 900 and miss the rows of the new epoch.
    run(LocalStore::setJson(
        SyncService::cursorKey(slug),
        OJson{{"Patients", 900}, {"Visits", 900}, {"Attachments", 900}, {"Appts", 900}, {"Results", 900}}));
    run(LocalStore::setJson(SyncService::epochKey(slug), OJson("E1")));
    // A clean row is only a copy of server data, so a reset may drop it. The patient saved next
    // has unsent changes that exist nowhere else and must survive.
    insertRow(*db, "MedPatient", {{"Id", "old-clean"}, {"Scope", slug}, {"Dirty", 0}, {"ServerStamp", 800}});
    const MedPatient dirty = savedPatient("Kept");
    script({OJson{{"ok", true},
                  {"reset", true},
                  {"patients", {patientRow("p-new", "New", 2)}},
                  {"maxStamp", 2},
                  {"maxVisitStamp", 0},
                  {"maxAttachStamp", 0},
                  {"maxApptStamp", 0},
                  {"maxResultStamp", 0},
                  {"epoch", "E2"}}});
    pull();
    EXPECT_EQ(field(0, "epoch"), "E1");
    EXPECT_TRUE(traced("السحب: عصر بيانات جديد على الخادم — مزامنة كاملة من الصفر"));
    // The saved patient's Id is not known beforehand and may sort on either side of "p-new", so
    // the expected list is sorted here.
    QStringList kept{dirty.Id, "p-new"};
    kept.sort();
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatient"), kept);
    EXPECT_EQ(cursors().raw().dump(), R"({"Patients":2,"Visits":0,"Attachments":0,"Appts":0,"Results":0})");
    EXPECT_EQ(run(LocalStore::getJson(SyncService::epochKey(slug)))->get<std::string>(), "E2");
}

TEST_F(SyncPull, AReplyWithoutEpochKeepsTheStoredOne) {
    // An empty epoch in a reply counts as none; storing it would lose the value that the next
    // request has to send.
    run(LocalStore::setJson(SyncService::epochKey(slug), OJson("E5")));
    script({OJson{{"ok", true}, {"epoch", ""}}});
    pull();
    EXPECT_EQ(run(LocalStore::getJson(SyncService::epochKey(slug)))->get<std::string>(), "E5");
}

TEST_F(SyncPull, TheServersIntervalReachesTheTimerAndANegativeOneIsIgnored) {
    // The interval comes as text and is still read as a number.
    script({OJson{{"ok", true}, {"syncSeconds", "45"}}});
    pull();
    EXPECT_EQ(AutoSync::secondsFor(slug), 45);
    // The earlier 45 must stay, neither replaced by -5 nor reset.
    script({OJson{{"ok", true}, {"syncSeconds", -5}}});
    pull();
    EXPECT_EQ(AutoSync::secondsFor(slug), 45);
}

TEST_F(SyncPull, ARefusalStoresNothingAndCarriesTheMessage) {
    // A refusal may come without a message: the exception then carries an empty text, while the
    // trace writes its own words for an empty reply.
    const QList<std::pair<OJson, QString>> cases{
        {OJson{{"ok", false}}, ""},
        {OJson{{"ok", false}, {"message", "Clinic suspended"}}, "Clinic suspended"},
    };
    for (const auto& [reply, message] : cases) {
        // The trace is cleared for each case so that a line left by the case before cannot satisfy
        // the check.
        run(SyncTrace::clear());
        script({reply});
        try {
            pull();
            ADD_FAILURE() << "no refusal";
        } catch (const PullRefused& refused) {
            EXPECT_EQ(refused.message, message);
        }
        EXPECT_TRUE(traced("السحب: " + (message.isEmpty() ? QStringLiteral("ردّ فارغ") : message)));
        // No cursors may be stored on a refusal, or a later pull would start after rows that never
        // arrived.
        EXPECT_FALSE(run(LocalStore::getJson(SyncService::cursorKey(slug))));
    }
    EXPECT_EQ(SyncService::lastPullUtc().toSecsSinceEpoch(), 0);
}

// What no merge can read (rows that are no objects, a family that is no list) is set aside; the page's
// other rows merge and the cursors advance.
TEST_F(SyncPull, RowsThatAreNoObjectsAreSetAsideAndThePullGoesOn) {
    // Two kinds of damage: a number among the patient rows, and a text where the list of visits
    // belongs.
    script({OJson{{"ok", true},
                  {"patients", {1, patientRow("p1", "Rana", 4)}},
                  {"visits", "none"},
                  {"maxStamp", 5},
                  {"maxVisitStamp", 6}}});
    // Only the patient that could be read is counted; the bare number is not.
    EXPECT_EQ(pull().patients, 1);
    // The cursors move past the unreadable data, so later pulls will not ask for it again and the
    // set-aside copy is what remains of it.
    EXPECT_EQ(cursors().i("Patients"), 5);
    EXPECT_EQ(cursors().i("Visits"), 6);
    EXPECT_EQ(value("SELECT Name FROM MedPatient WHERE Id = 'p1'").toString(), "Rana");
    // These entries have no Id to record, so `RowId` is empty. The raw value is kept as JSON,
    // which is why the text keeps its quotes.
    EXPECT_EQ(ids(*db, "SELECT Family || ':' || RowId || ':' || RawJson FROM MedSetAside ORDER BY Family"),
              QStringList({"patients::1", "visits::\"none\""}));
    EXPECT_EQ(run(MedStore::setAsideCount(slug)), 2);
    EXPECT_TRUE(run(SyncTrace::exportText()).contains(L::t("synclog.setAside") + "2"));
}

// One unreadable row in a page of 500: the other 499 are kept, the row is set aside, and the next
// page still comes; a later copy that reads takes the row's place.
TEST_F(SyncPull, OneBadRowInAPageOfFiveHundredKeepsTheOtherRowsAndTheNextPage) {
    OJson first = OJson::array();
    for (int n = 1; n <= 500; ++n) {
        OJson row = patientRow(QString("p%1").arg(n), QString("N%1").arg(n), n);
        // This row is an object with a valid Id; only its stamp is text where a number is needed,
        // so it can be set aside under its Id.
        if (n == 250) row["ServerStamp"] = "late";
        first.push_back(row);
    }
    script({
        OJson{{"ok", true}, {"patients", first}, {"maxStamp", 500}, {"more", true}},
        OJson{{"ok", true},
              {"patients", {patientRow("p501", "Next", 501)}},
              {"maxStamp", 501},
              {"more", false}},
    });
    // The count covers rows received, 500 + 1, the unreadable one included. The table holds 499 +
    // 1 = 500.
    EXPECT_EQ(pull().patients, 501);
    EXPECT_EQ(server.count("Med/Changes"), 2);
    EXPECT_EQ(field(1, "since"), "500");
    EXPECT_EQ(cursors().i("Patients"), 501);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient").toLongLong(), 500);
    EXPECT_TRUE(ids(*db, "SELECT Id FROM MedPatient WHERE Id = 'p250'").isEmpty());
    const QList<DbRow> aside = rows("SELECT * FROM MedSetAside");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside[0].value("Family").toString(), "patients");
    EXPECT_EQ(aside[0].value("RowId").toString(), "p250");
    EXPECT_TRUE(aside[0].value("Reason").toString().contains("ServerStamp"));
    EXPECT_TRUE(aside[0].value("RawJson").toString().contains("N250"));

    // The same Id comes again in a readable form with a newer stamp: the merge stores it and
    // removes its set-aside entry, so the count returns to 0.
    script({OJson{{"ok", true}, {"patients", {patientRow("p250", "N250", 502)}}, {"maxStamp", 502}}});
    EXPECT_EQ(pull().patients, 1);
    EXPECT_EQ(value("SELECT Name FROM MedPatient WHERE Id = 'p250'").toString(), "N250");
    EXPECT_EQ(run(MedStore::setAsideCount(slug)), 0);
}

TEST_F(SyncPull, ADirtyRowIsNeverOverwrittenButStillCounts) {
    // A patient saved here and not yet sent is dirty, so the server's version must not replace the
    // local name, though the row still counts as received.
    const MedPatient mine = savedPatient("Mine");
    script({OJson{{"ok", true}, {"patients", {patientRow(mine.Id, "Theirs", 3)}}, {"maxStamp", 3}}});
    EXPECT_EQ(pull().patients, 1);
    EXPECT_EQ(value("SELECT Name FROM MedPatient WHERE Id = ?", {mine.Id}).toString(), "Mine");
}

TEST_F(SyncPull, TheExplicitPullGivesTheReasonOfItsFailure) {
    script({OJson{{"ok", false}, {"message", "Clinic suspended"}}});
    // The failure is an optional text: it holds the reason here and is empty after a pull that
    // succeeds.
    auto [rows, failure] = run(SyncService::pull(scope));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(failure, QString("Clinic suspended"));

    script({OJson{{"ok", true}, {"patients", {patientRow("p9", "N", 4)}}, {"maxStamp", 4}}});
    std::tie(rows, failure) = run(SyncService::pull(scope));
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(failure);

    // The injected fault acts before the scripted reply. A lost connection gives the general
    // unreachable text and marks the session offline, while a refusal gives the server's own
    // message.
    server.inject("Med/Changes", {ClinicFault::Kind::Drop});
    std::tie(rows, failure) = run(SyncService::pull(scope));
    EXPECT_EQ(failure, L::t("svc.unreach"));
    EXPECT_TRUE(AppSession::offline());
}

// The next page is asked for while the page in hand merges; a page that cannot be stored still ends
// the pull with the cursors of the pages before it, and the next pull resumes from there.
TEST_F(SyncPull, APageTheStoreRefusesEndsThePullWithTheCursorsOfThePagesBeforeIt) {
    script({
        OJson{{"ok", true}, {"patients", {patientRow("p1", "Rana", 1)}}, {"maxStamp", 1}, {"more", true}},
        OJson{{"ok", true},
              {"patients", {patientRow("p2", "Sami", 2), patientRow("p3", "Lama", 3)}},
              {"maxStamp", 3},
              {"more", true}},
        OJson{{"ok", true}, {"patients", {patientRow("p4", "Huda", 4)}}, {"maxStamp", 4}, {"more", false}},
    });
    // The trigger makes the store itself fail on the second row of the second page, so the page
    // breaks after its merge has begun.
    run(
        db->exec("CREATE TRIGGER refuse_p3 BEFORE INSERT ON MedPatient WHEN NEW.Id = 'p3' BEGIN SELECT "
                 "RAISE(ABORT, 'page refused'); END"));
    EXPECT_ANY_THROW(pull());
    // The cursor stays at 1, from the first page. Had it moved to 3, the next pull would skip p2
    // and p3 for good.
    EXPECT_EQ(cursors().i("Patients"), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient WHERE Id = 'p1'").toInt(), 1);
    // The third page may already have been asked for when the second fails, but nothing from it
    // may be stored.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient WHERE Id IN ('p3', 'p4')").toInt(), 0);

    run(db->exec("DROP TRIGGER refuse_p3"));
    // Clearing the log makes request 0 below the first request of the resumed pull.
    server.clearLog();
    script({
        OJson{{"ok", true},
              {"patients", {patientRow("p2", "Sami", 2), patientRow("p3", "Lama", 3)}},
              {"maxStamp", 3},
              {"more", true}},
        OJson{{"ok", true}, {"patients", {patientRow("p4", "Huda", 4)}}, {"maxStamp", 4}, {"more", false}},
    });
    // The resumed pull asks from 1 and receives p2, p3 and p4, so the count is 3 and no row is
    // missing at the end.
    EXPECT_EQ(pull().patients, 3);
    EXPECT_EQ(field(0, "since"), "1");
    EXPECT_EQ(field(1, "since"), "3");
    EXPECT_EQ(server.count("Med/Changes"), 2);
    EXPECT_EQ(cursors().i("Patients"), 4);
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatient ORDER BY Id"), QStringList({"p1", "p2", "p3", "p4"}));
}

// The answer to the next page is read only after the page in hand is stored: its refusal leaves
// that page's rows and cursors kept.
TEST_F(SyncPull, ARefusalOfTheNextPageComesAfterThePageBeforeItIsKept) {
    script({
        OJson{{"ok", true},
              {"patients", {patientRow("p1", "Rana", 1)}},
              {"maxStamp", 1},
              {"epoch", "E3"},
              {"more", true}},
        OJson{{"ok", false}, {"message", "Clinic suspended"}},
    });
    // The refusal still ends the pull with an exception, although the first page was stored; the
    // caller cannot take it for a complete pull.
    EXPECT_THROW(pull(), PullRefused);
    // The second request already carried the first page's cursor and epoch, and the same values
    // are found in the store after the refusal.
    EXPECT_EQ(field(1, "since"), "1");
    EXPECT_EQ(field(1, "epoch"), "E3");
    EXPECT_EQ(cursors().i("Patients"), 1);
    EXPECT_EQ(run(LocalStore::getJson(SyncService::epochKey(slug)))->get<std::string>(), "E3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient WHERE Id = 'p1'").toInt(), 1);
    EXPECT_TRUE(traced("السحب: Clinic suspended"));
}

}  // namespace
