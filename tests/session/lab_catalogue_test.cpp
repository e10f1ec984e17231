// The stand-in's lab test catalogue as the application reads it: a catalogue LabStore takes whole,
// saves and deletes that change only the sender's clinic, each with a new stamp and the whole
// catalogue in the reply.
#include <gtest/gtest.h>

#include "session/session_fixture.h"
#include "support/async.h"
#include "sync/catalogues/lab_store.h"

namespace {

// Keeps the order of the list, so comparing ids also checks the order of the catalogue.
QStringList labIds(const QList<LabTest>& tests) {
    QStringList out;
    for (const LabTest& t : tests) out << t.id;
    return out;
}

}  // namespace

class LabCatalogueTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A failed assertion here ends the set-up, and the test framework then skips the test
        // body, so no test runs without a session.
        const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
        ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
        settleAfterLogin();
        // Comes after the sign-in has settled, so each test starts with an empty cache.
        LabStore::_reset();
    }
    void TearDown() override {
        LabStore::_reset();
        SessionTest::TearDown();
    }
    // Sends the reply to LabStore as the editor does, and gives the catalogue then cached.
    static QList<LabTest> applied(const Js& reply) {
        // The reply has to be applied before the cache is read; otherwise the tests would see the
        // catalogue from before the change.
        testing_support::run(LabStore::apply(reply));
        return LabStore::tests();
    }
    static Js save(const LabTest& t) {
        return testing_support::run(ApiClient::labTestSave(QString::fromStdString(t.payload().dump())));
    }
};

TEST_F(LabCatalogueTest, TheCatalogueIsReadWholeThroughLabStore) {
    const QList<LabTest> tests = testing_support::run(LabStore::ensure());
    EXPECT_EQ(server.count("Med/LabTests"), 1);
    ASSERT_EQ(labIds(tests), QStringList({"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(LabStore::stamp(), "lab-1");
    EXPECT_EQ(LabStore::groups(), QStringList({"CBC", "Lipids"}));
    const LabTest& hb = tests[0];
    EXPECT_EQ(hb.title(), "Hemoglobin");
    EXPECT_EQ(hb.srv, QList<long long>({2}));
    EXPECT_EQ(hb.lowF, 12);
    EXPECT_EQ(hb.critHigh, 20);
    EXPECT_EQ(tests[3].kind, 1);
    EXPECT_EQ(tests[3].choices.size(), 8);
    // A missing limit stays empty and does not become 0, which would be a real bound.
    EXPECT_FALSE(tests[2].low.has_value());
    EXPECT_EQ(labIds(LabStore::forServices({2})), QStringList({"t1", "t2", "t5"}));
}

TEST_F(LabCatalogueTest, SavesAddOrReplaceByIdDeletesRemoveAndOnlyTheSendersClinicChanges) {
    LabTest added;
    // This id is not in the catalogue yet, so the save adds a test at the end. No position is
    // given, and the reply assigns 6, after the five already there.
    added.id = "new-1";
    added.name = "Ferritin";
    added.unit = "ng/mL";
    added.low = 30;
    added.srv = {1, 2};
    Js reply = save(added);
    ASSERT_TRUE(reply.b("ok"));
    EXPECT_EQ(reply.s("stamp"), "lab-2");
    QList<LabTest> tests = applied(reply);
    ASSERT_EQ(labIds(tests), QStringList({"t1", "t2", "t3", "t4", "t5", "new-1"}));
    EXPECT_EQ(tests.last().low, 30);
    EXPECT_EQ(tests.last().sort, 6);

    LabTest changed = tests.first();
    changed.nameEn = "Haemoglobin";
    // The upper limit is taken away to show that a save replaces the whole entry: a merge would
    // bring the old value back. The entry keeps its position 1.
    changed.highF.reset();
    reply = save(changed);
    EXPECT_EQ(reply.s("stamp"), "lab-3");
    tests = applied(reply);
    ASSERT_EQ(tests.size(), 6);
    EXPECT_EQ(tests.first().title(), "Haemoglobin");
    EXPECT_FALSE(tests.first().highF.has_value());
    EXPECT_EQ(tests.first().sort, 1);

    reply = testing_support::run(ApiClient::labTestDelete("t2"));
    ASSERT_TRUE(reply.b("ok"));
    EXPECT_EQ(reply.s("stamp"), "lab-4");
    EXPECT_EQ(labIds(applied(reply)), QStringList({"t1", "t3", "t4", "t5", "new-1"}));
    EXPECT_EQ(LabStore::stamp(), "lab-4");

    // The other clinic is read from the test server directly, as the session belongs to
    // "clinic-a". Its stamp is still the first, so the three changes above did not count there.
    EXPECT_EQ(standIn.labTests().tests("clinic-b").size(), 5);
    EXPECT_EQ(standIn.labTests().stamp("clinic-b"), "lab-1");
}

TEST_F(LabCatalogueTest, RefusalsChangeNothing) {
    // A refusal must bring a message as well as the failed flag, so that there is something to
    // show the user.
    const auto refused = [](const Js& reply) { return !reply.b("ok") && !reply.s("message").isEmpty(); };
    EXPECT_TRUE(refused(testing_support::run(ApiClient::labTestDelete("nothing-here"))));
    EXPECT_TRUE(refused(testing_support::run(ApiClient::labTestSave("not json"))));
    LabTest noId;
    noId.name = "Nameless";
    EXPECT_TRUE(refused(save(noId)));
    // The test saved next is complete, so the injected refusal is the only reason for it to fail,
    // and its text must arrive unchanged.
    server.inject("Med/LabTestSave", {ClinicFault::Kind::Refuse, "Closed for the day", true, 0, {}, 1});
    LabTest t;
    t.id = "x";
    t.name = "X";
    const Js reply = save(t);
    EXPECT_EQ(reply.s("message"), "Closed for the day");
    EXPECT_EQ(standIn.labTests().tests("clinic-a").size(), 5);
    // A refused request uses up no stamp: after four of them it is still the first.
    EXPECT_EQ(standIn.labTests().stamp("clinic-a"), "lab-1");
}
