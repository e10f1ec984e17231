/*
 * Checks which lab results the inbox reports as unseen to the signed-in user, omar, and how the
 * list of seen ids is kept. Results go straight into MedResult, and the tests then call unseen and
 * markSeen and look at the stored key-value entry. The first run behaves differently from later
 * ones, because it fills the seen list itself. Tests about later behaviour therefore mark a dummy
 * id first, so that the entry already exists.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/store/results_inbox.h"

using testing_support::run;

namespace {

const QDateTime kInboxNow(QDate(2026, 3, 10), QTime(10, 0));

class ResultsInboxTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        now = kInboxNow;
        // The source reads the member at each call, so a test moves time on by assigning to now.
        Clock::setSource([this] { return now; });
    }
    void TearDown() override {
        // The source captured this, so it has to go before the fixture object does.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // Just the appointment id is stored; no ticket row has to exist for it. The author given in by
    // is what decides whether a result is the user's own.
    void result(const QString& id, const QString& appt, const QString& by, const QDateTime& at,
                const QString& lab = {}) {
        insertRow(*db, "MedResult",
                  {{"Id", id},
                   {"Scope", slug},
                   {"ApptId", appt},
                   {"PatientId", "p1"},
                   {"DeptId", "lab"},
                   {"Text", "text"},
                   {"CreatedBy", by},
                   {"CreatedByName", by},
                   {"Lab", lab},
                   {"CreatedAt", format::iso(at)}});
    }
    void ticket(const QString& id) {
        insertRow(*db, "MedAppt",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", "p1"},
                   {"PatientName", "Rana"},
                   {"DeptId", "lab"},
                   {"StartAt", format::iso(now)},
                   {"ChargesJson", "[]"}});
    }
    // Not a pure read: on a first run unseen() also writes the seen list, so calling this can
    // change what stored() returns.
    QStringList unseenIds() {
        QStringList out;
        for (const InboxItem& i : run(ResultsInbox::unseen())) out << i.result.Id;
        return out;
    }
    std::optional<OJson> stored() { return run(LocalStore::getJson("clinic-a:omar:results-seen")); }
    // The entry's write time, which shows whether a call wrote to it even when the content would
    // be the same.
    QString storedAt() {
        return value("SELECT UpdatedAt FROM KvRow WHERE Key = ?", {"clinic-a:omar:results-seen"}).toString();
    }

    QDateTime now;
};

TEST_F(ResultsInboxTest, TheInboxIsOffForPersonalAccessStaffPendingRegistrationAndTheDemo) {
    struct Case {
        const char* what;
        const char* access;
        const char* role;
        bool pending;
        bool demo;
    };
    const Case cases[] = {
        {"personal", "personal", "", false, false},
        {"staff", "full", "staff", false, false},
        {"pending", "full", "", true, false},
        {"demo", "full", "", false, true},
    };
    result("r1", "t1", "sara", now.addDays(-1));
    for (const Case& c : cases) {
        // Each round sets all four switches, so nothing is left over from the case before.
        med().access = c.access;
        med().role = c.role;
        applyMed();
        AppSession::setPendingReg(c.pending);
        AppSession::setDemo(c.demo);
        EXPECT_FALSE(ResultsInbox::applies()) << c.what;
        EXPECT_TRUE(unseenIds().isEmpty()) << c.what;
        run(ResultsInbox::markSeen({"r1"}));
        // A first run would answer with an empty inbox as well, so the missing entry is the real
        // proof that neither call did anything.
        EXPECT_FALSE(stored()) << c.what;
    }
    AppSession::setPendingReg(false);
    AppSession::setDemo(false);
    med() = MedEssentials();
    applyMed();
    EXPECT_TRUE(ResultsInbox::applies());
}

TEST_F(ResultsInboxTest, TheFirstRunMarksEverythingSeenAndLaterResultsOfOthersArrive) {
    result("r1", "t1", "sara", now.addDays(-2));
    result("r2", "t2", "sara", now.addDays(-1));
    EXPECT_TRUE(unseenIds().isEmpty());
    ASSERT_TRUE(stored());
    // The first run stores the ids newest first.
    EXPECT_EQ(*stored(), OJson::parse(R"(["r2","r1"])"));

    now = now.addSecs(60);
    result("r3", "t3", "sara", now);
    result("r4", "t4", "OMAR", now);  // the user's own, in another letter case
    result("r5", "t5", "Omar", now);
    EXPECT_EQ(unseenIds(), QStringList({"r3"}));
    run(ResultsInbox::markSeen({"r3"}));
    EXPECT_TRUE(unseenIds().isEmpty());
}

TEST_F(ResultsInboxTest, TheFirstRunLeavesCriticalResultsUnseen) {
    const QString critical = R"({"v":[{"n":"K","f":"HH"},{"n":"Na","f":"H"}],"note":""})";
    const QString high = R"({"v":[{"n":"Na","f":"H"}],"note":""})";
    result("r1", "t1", "sara", now.addDays(-2), critical);
    // Flagged H alone, which is not critical, so the first run marks it seen.
    result("r2", "t2", "sara", now.addDays(-1), high);
    result("r3", "t3", "sara", now.addDays(-1), R"({"v":[{"n":"Glu","f":"LL"}],"note":""})");
    result("r4", "t4", "omar", now.addDays(-1), critical);  // the user's own never shows
    EXPECT_EQ(unseenIds(), QStringList({"r3", "r1"}));
    // Neither the critical results nor the user's own r4 are recorded.
    EXPECT_EQ(*stored(), OJson::parse(R"(["r2"])"));
    // The entry exists now, so this is no longer a first run, and the critical results stay until
    // they are marked.
    EXPECT_EQ(unseenIds(), QStringList({"r3", "r1"}));
}

TEST_F(ResultsInboxTest, ResultsOfExactlyThirtyDaysAgoAreReadAndOlderOnesNever) {
    run(ResultsInbox::markSeen({"x"}));  // not the first run
    // The limit is inclusive to the second: exactly 30 days back still counts, one second more
    // does not.
    result("edge", "t1", "sara", now.addSecs(-30LL * 24 * 3600));
    result("old", "t2", "sara", now.addSecs(-30LL * 24 * 3600 - 1));
    EXPECT_EQ(unseenIds(), QStringList({"edge"}));
}

TEST_F(ResultsInboxTest, OnlyTheNewestResultOfATicketCountsAndTheOlderNeverComesBack) {
    run(ResultsInbox::markSeen({"x"}));
    result("older", "t1", "sara", now.addDays(-2));
    result("newer", "t1", "huda", now.addDays(-1));
    result("other", "t2", "sara", now.addDays(-3));
    EXPECT_EQ(unseenIds(), QStringList({"newer", "other"}));
    run(ResultsInbox::markSeen({"newer"}));
    // "older" is not in the seen list, but a newer result of the same ticket exists, so it stays
    // hidden.
    EXPECT_EQ(unseenIds(), QStringList({"other"}));

    // The user's own correction on top of another user's result hides that result.
    result("mine", "t2", "omar", now);
    // "other" was never marked seen. The user's own result is now the newest of t2, and own
    // results are not shown, so the ticket drops out altogether.
    EXPECT_TRUE(unseenIds().isEmpty());
}

TEST_F(ResultsInboxTest, ItemsCarryTheirTicketWhenItIsOnTheDevice) {
    run(ResultsInbox::markSeen({"x"}));
    ticket("t1");
    result("r1", "t1", "sara", now.addDays(-1));
    // No row exists for this ticket; the result must still be listed, with an empty appt.
    result("r2", "gone", "sara", now.addDays(-2));
    const QList<InboxItem> items = run(ResultsInbox::unseen());
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(items[0].appt);
    EXPECT_EQ(items[0].appt->Id, "t1");
    EXPECT_EQ(items[0].appt->PatientName, "Rana");
    EXPECT_FALSE(items[1].appt);
}

TEST_F(ResultsInboxTest, MarkingSeenIdsAgainWritesNothingAndOnlyTheNewest3000AreKept) {
    run(ResultsInbox::markSeen({"a", "b"}));
    const QString first = storedAt();
    // Time moves on so that a needless write would show in UpdatedAt.
    now = now.addSecs(3600);
    run(ResultsInbox::markSeen({"b", "a"}));
    EXPECT_EQ(storedAt(), first);
    run(ResultsInbox::markSeen({"a", "c"}));
    EXPECT_NE(storedAt(), first);
    // The known "a" keeps its place and just "c" is appended, so the front of the list holds the
    // ids added first.
    EXPECT_EQ(*stored(), OJson::parse(R"(["a","b","c"])"));

    QStringList many;
    for (int i = 0; i < 3005; ++i) many << QStringLiteral("id%1").arg(i);
    // 3 + 3005 makes 3008 ids, so the eight at the front are dropped: a, b, c and id0 to id4.
    run(ResultsInbox::markSeen(many));
    const OJson kept = *stored();
    ASSERT_EQ(kept.size(), 3000u);
    EXPECT_EQ(kept.front(), "id5");  // a, b, c and the first five made way
    EXPECT_EQ(kept.back(), "id3004");
    const std::optional<QStringList> seen = run(ResultsInbox::_seen());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size(), 3000);
}

TEST_F(ResultsInboxTest, AnUnreadableSeenEntryCountsAsTheFirstRun) {
    // An object where a list of ids is expected. The result below is then marked seen instead of
    // shown, and the entry is replaced by a proper list.
    run(LocalStore::setJson("clinic-a:omar:results-seen", OJson::object()));
    result("r1", "t1", "sara", now.addDays(-1));
    EXPECT_TRUE(unseenIds().isEmpty());
    EXPECT_EQ(*stored(), OJson::parse(R"(["r1"])"));
}

// Needs no store, as critical() works from the Lab text of the item alone.
TEST(InboxItems, CriticalListsTheValuesFlaggedHHOrLLByTheirDisplayNames) {
    InboxItem item;
    item.result.Lab = QString::fromUtf8(
        R"({"v":[{"n":"بوتاسيوم","ne":"Potassium","f":"HH"},{"n":"Na","f":"H"},)"
        R"({"n":"سكر","f":"LL"},{"n":"Hb","f":"L"},{"n":"Culture","k":1,"f":"A"}],"note":""})");
    // The English name is taken where there is one, otherwise the plain name. Values flagged H, L
    // or A are left out.
    EXPECT_EQ(item.critical(), QStringList({"Potassium", QString::fromUtf8("سكر")}));
    // Text that cannot be parsed gives an empty list, not an error.
    item.result.Lab = "not json";
    EXPECT_TRUE(item.critical().isEmpty());
}

}  // namespace
