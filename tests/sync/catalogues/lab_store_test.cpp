/*
 * Runs LabStore, the in-memory catalogue of lab tests, against a scripted server and the local
 * store's cached entry. Three stamps drive most cases: the one announced through med() and
 * applyMed(), the one in the cache and the one in the server's reply. Whether the announced stamp
 * matches the one held decides if ensure() sends a request. LabStore and AppSession keep static
 * state, so a test that loops over cases sets that state again in each round.
 */
#include "sync/catalogues/catalogue_fixture.h"

#include <chrono>

using testing_support::run;
using testing_support::waitUntil;

namespace {

// Builds one test as the server would send it, with the name derived from the id: "hb" gives
// "n-hb". srv starts as an explicit empty array, so a test without services still carries a list
// rather than lacking the field.
OJson catalogueTest(const char* id, const char* grp = "", std::initializer_list<long long> srv = {}) {
    OJson t = {{"id", id}, {"name", std::string("n-") + id}, {"grp", grp}, {"kind", 0}};
    t["srv"] = OJson::array();
    for (long long s : srv) t["srv"].push_back(s);
    return t;
}

class LabStoreTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        med().labStamp = "st2";
        applyMed();
        // The served stamp equals the announced "st2", so one successful fetch makes the catalogue
        // current. Braces around two objects make a JSON array. For a single element the tests
        // spell out OJson::array, because braces around one value can be read as a copy of that
        // value.
        serve(catalogue("st2", {catalogueTest("hb"), catalogueTest("k")}));
    }

    static OJson catalogue(const char* stamp, const OJson& tests) {
        return {{"ok", true}, {"stamp", stamp}, {"tests", tests}};
    }
    void serve(const OJson& reply, std::chrono::milliseconds delay = {}) {
        // The handler runs after serve() has returned, so it holds its own copies of the reply and
        // the delay. A delay keeps the request open long enough for a test to act in the meantime.
        server.handle("Med/LabTests", [reply, delay](const ClinicRequest&) {
            ClinicReply r = ClinicReply::json(reply);
            r.delay = delay;
            return r;
        });
    }
    void cache(const char* stamp, const OJson& tests) {
        // Writes straight to the store and leaves LabStore's memory as it was. The key always
        // names clinic-a, even when another owner is signed in.
        run(LocalStore::setJson("clinic-a:lab-tests", {{"stamp", stamp}, {"tests", tests}}));
    }
    std::optional<OJson> cached() { return run(LocalStore::getJson("clinic-a:lab-tests")); }
    static QStringList ids(const QList<LabTest>& tests) {
        QStringList out;
        for (const LabTest& t : tests) out << t.id;
        return out;
    }
    int asked() { return server.count("Med/LabTests"); }
};

TEST_F(LabStoreTest, WithoutAServerToAskEnsureGivesTheCachedList) {
    struct Case {
        const char* what;
        bool demo, offline, pending;
        const char* labStamp;
    };
    const Case cases[] = {{"demo", true, false, false, "st2"},
                          {"offline", false, true, false, "st2"},
                          {"pending", false, false, true, "st2"},
                          {"no stamp", false, false, false, ""}};
    // "st1" is older than the announced "st2", so in the first three cases a fetch would be due,
    // and only the flag holds it back. In the last case the empty announced stamp does.
    cache("st1", OJson::array({catalogueTest("old")}));
    for (const Case& c : cases) {
        // Drops the list in memory, so that each case reads the cache again. All three flags are
        // then set in every round, or one case's flag would carry over to the next.
        LabStore::_reset();
        AppSession::setDemo(c.demo);
        AppSession::setOffline(c.offline);
        AppSession::setPendingReg(c.pending);
        med().labStamp = c.labStamp;
        applyMed();
        EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"old"})) << c.what;
        EXPECT_EQ(asked(), 0) << c.what;
    }
}

TEST_F(LabStoreTest, AnEmptyCacheIsFetchedEvenWhenItsStampIsCurrent) {
    // The stamps agree here, so a check of stamps alone would accept the empty list. ensure() must
    // also treat a list without tests as one still to be fetched.
    cache("st2", OJson::array());
    EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"hb", "k"}));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(LabStore::stamp(), "st2");
    EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"hb", "k"}));
    EXPECT_EQ(asked(), 1);  // current now
}

TEST_F(LabStoreTest, AStaleStampIsFetchedAndACurrentOneIsNot) {
    cache("st2", OJson::array({catalogueTest("cached")}));
    EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"cached"}));
    EXPECT_EQ(asked(), 0);
    // The list in memory still has "st2", so moving the announced stamp to "st3" is enough to make
    // it stale.
    med().labStamp = "st3";
    applyMed();
    serve(catalogue("st3", OJson::array({catalogueTest("new")})));
    EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"new"}));
    EXPECT_EQ(asked(), 1);
    // The entry holds the tests as LabTest writes them, not the raw reply, so the expected text
    // goes through the same fromJs and toJson conversion.
    EXPECT_EQ(*cached(), OJson::parse(R"({"stamp":"st3","tests":[)" +
                                      LabTest::fromJs(Js(catalogueTest("new"))).toJson().dump() + "]}"));
}

TEST_F(LabStoreTest, TwoEnsuresAtOnceSendOneRequest) {
    serve(catalogue("st2", OJson::array({catalogueTest("hb")})), std::chrono::milliseconds(200));
    const int before = LabStore::changed().value();
    // A QCoro task starts running when it is created, so both calls are under way before run()
    // waits for the first. The 200 ms delay keeps the request open for the second call to join.
    QCoro::Task<QList<LabTest>> first = LabStore::ensure();
    QCoro::Task<QList<LabTest>> second = LabStore::ensure();
    EXPECT_EQ(ids(run(std::move(first))), QStringList({"hb"}));
    EXPECT_EQ(ids(run(std::move(second))), QStringList({"hb"}));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(LabStore::changed().value(), before + 2);  // the load and the fetch
}

TEST_F(LabStoreTest, ARefusedOrFailedFetchChangesNothing) {
    cache("st1", OJson::array({catalogueTest("old")}));
    // Puts "old" and "st1" in memory first, so there is something that a bad reply could wrongly
    // replace.
    run(LabStore::load());
    const OJson before = *cached();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"refused",
         [&] {
             // Apart from ok being false this reply is well formed. If it were applied, the list
             // would become empty and the stamp "x".
             serve({{"ok", false}, {"message", "no"}, {"stamp", "x"}, {"tests", OJson::array()}});
         }},
        {"not objects",
         [&] {
             // One unusable element rejects the whole reply, including its stamp. The cache is
             // read more leniently: there, elements that are not objects are skipped.
             serve({{"ok", true}, {"stamp", "x"}, {"tests", OJson::array({1, 2})}});
         }},
        {"server fault",
         [&] {
             server.handle("Med/LabTests", [](const ClinicRequest&) {
                 ClinicReply r;
                 r.status = 500;
                 r.body = "<html><title>down</title></html>";
                 r.contentType = "text/html";
                 return r;
             });
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        // A failed fetch is reported as false and not as an exception, whatever its cause.
        EXPECT_FALSE(run(LabStore::fetch())) << c.what;
        EXPECT_EQ(ids(LabStore::tests()), QStringList({"old"})) << c.what;
        EXPECT_EQ(LabStore::stamp(), "st1") << c.what;
        EXPECT_EQ(*cached(), before) << c.what;
    }
}

TEST_F(LabStoreTest, AReplyAfterAnAccountSwitchIsNotApplied) {
    serve(catalogue("st2", OJson::array({catalogueTest("clinicA")})), std::chrono::milliseconds(300));
    run(LabStore::load());
    // The request is already open when the scope changes below, and its reply comes only after 300
    // ms, when clinic-b is signed in.
    QCoro::Task<bool> fetching = LabStore::fetch();
    AppSession::setScope("clinic-b:sara");
    // The session's scope and the store's owner are separate state, and a switch of account has to
    // change both.
    run(LocalStore::useOwner("clinic-b:sara"));
    EXPECT_FALSE(run(std::move(fetching)));
    EXPECT_TRUE(LabStore::tests().isEmpty());
    // Both keys are looked up in B's file, since the owner has changed. A's late reply must not be
    // written there under either clinic's key.
    EXPECT_FALSE(run(LocalStore::getJson("clinic-b:lab-tests")));
    EXPECT_FALSE(run(LocalStore::getJson("clinic-a:lab-tests")));

    // B's own catalogue comes with B's own fetch.
    serve(catalogue("st2", OJson::array({catalogueTest("clinicB")})));
    EXPECT_EQ(ids(run(LabStore::ensure())), QStringList({"clinicB"}));
    EXPECT_TRUE(run(LocalStore::getJson("clinic-b:lab-tests")));
}

TEST_F(LabStoreTest, TheCacheIsReadOncePerOwner) {
    cache("st2", OJson::array({catalogueTest("a1")}));
    run(LabStore::load());
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"a1"}));
    // Changes the entry behind LabStore's back. The second load() must still give "a1", because
    // this owner's cache has already been read.
    cache("st2", OJson::array({catalogueTest("a2")}));
    run(LabStore::load());
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"a1"}));

    AppSession::setScope("clinic-b:sara");
    run(LocalStore::useOwner("clinic-b:sara"));
    cache("st9", OJson::array({catalogueTest("b1")}));  // written under "clinic-a:" in B's file: not B's key
    // The key takes the clinic part of the scope: "clinic-b:sara" reads "clinic-b:lab-tests".
    run(LocalStore::setJson("clinic-b:lab-tests",
                            {{"stamp", "st9"}, {"tests", OJson::array({catalogueTest("b1")})}}));
    run(LabStore::load());
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"b1"}));
    EXPECT_EQ(LabStore::stamp(), "st9");
}

TEST_F(LabStoreTest, ADamagedCacheIsAnEmptyCatalogue) {
    struct Case {
        const char* what;
        OJson entry;
        const char* stamp;
        int tests;
    };
    // The stamp and the list are read separately: an entry with a stamp but no usable list keeps
    // "s" with 0 tests. Only an entry that is not an object loses its stamp too.
    const Case cases[] = {
        {"not an object", OJson::array({catalogueTest("x")}), "", 0},
        {"no list", {{"stamp", "s"}, {"tests", "x"}}, "s", 0},
        {"other elements skipped",
         {{"stamp", "s"}, {"tests", OJson::array({1, catalogueTest("ok")})}},
         "s",
         1},
        {"bad choices", {{"stamp", "s"}, {"tests", OJson::array({{{"id", "x"}, {"choices", 5}}})}}, "s", 0},
    };
    // Without an announced stamp ensure() has nothing to ask for, so what is checked below comes
    // from the damaged entry alone.
    med().labStamp = "";
    applyMed();
    for (const Case& c : cases) {
        // The owner stays the same in every round, so without this reset load() would not read the
        // next entry.
        LabStore::_reset();
        run(LocalStore::setJson("clinic-a:lab-tests", c.entry));
        run(LabStore::load());
        EXPECT_EQ(LabStore::tests().size(), c.tests) << c.what;
        EXPECT_EQ(LabStore::stamp(), c.stamp) << c.what;
    }
}

TEST_F(LabStoreTest, ApplyReplacesTheCatalogueWritesTheEntryAndRaisesTheNotice) {
    const int before = LabStore::changed().value();
    run(LabStore::apply(Js(catalogue("s5", OJson::array({catalogueTest("z"), catalogueTest("y")})))));
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"z", "y"}));
    EXPECT_EQ(LabStore::changed().value(), before + 1);
    EXPECT_EQ((*cached())["stamp"], "s5");
    EXPECT_EQ((*cached())["tests"].size(), 2u);
    // The list is converted before anything is replaced. The string "x" is no test, so apply()
    // throws and both the "s5" stamp and its list stay in place.
    EXPECT_THROW(run(LabStore::apply(Js(OJson{{"stamp", "s6"}, {"tests", OJson::array({"x"})}}))),
                 JsTypeError);
    EXPECT_EQ(LabStore::stamp(), "s5");
    run(LabStore::load());  // the applied list is this owner's: nothing is read back
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"z", "y"}));
}

TEST_F(LabStoreTest, GroupsAndTestsOfServices) {
    run(LabStore::apply(Js(
        catalogue("s", OJson::array({catalogueTest("a", "CBC", {1, 2}), catalogueTest("b", ""),
                                     catalogueTest("c", "Lipids", {3}), catalogueTest("d", "CBC", {2})})))));
    // "CBC" is given once although two tests carry it, and the empty group of "b" is left out.
    EXPECT_EQ(LabStore::groups(), QStringList({"CBC", "Lipids"}));
    EXPECT_EQ(LabStore::groups(QList<LabTest>{}), QStringList());
    // "a" belongs to both services but is listed once. "d" comes in through service 2.
    EXPECT_EQ(ids(LabStore::forServices({2, 1})), QStringList({"a", "d"}));
    EXPECT_EQ(ids(LabStore::forServices({3, -1})), QStringList({"c"}));
    // Ids that no test carries, like an empty list of ids, give no tests rather than the whole
    // catalogue.
    EXPECT_TRUE(LabStore::forServices({0, -2}).isEmpty());
    EXPECT_TRUE(LabStore::forServices({}).isEmpty());
}

TEST_F(LabStoreTest, TheCatalogueIsWantedByStaffMedicalUsersAndAdministrators) {
    struct Case {
        const char* role;
        const char* access;
        bool admin;
        bool wanted;
    };
    // Full access, the staff role or the administrator flag is enough alone, as the first three
    // rows show one by one. The last row has none of them.
    const Case cases[] = {{"", "full", false, true},
                          {"staff", "personal", false, true},
                          {"", "personal", true, true},
                          {"", "personal", false, false}};
    for (const Case& c : cases) {
        med().role = c.role;
        med().access = c.access;
        applyMed();
        // The administrator flag comes from the session's snapshot, while role and access come
        // from the settings applied above, so each round sets both sources.
        AppSession::setSnapshot(
            Js(OJson{{"ok", true}, {"user", {{"userName", "omar"}, {"isAdmin", c.admin}}}}));
        EXPECT_EQ(LabStore::_wanted(), c.wanted) << c.role << c.access << c.admin;
    }
}

TEST_F(LabStoreTest, TheRefreshAfterSignInFetchesAStaleCatalogue) {
    cache("st1", OJson::array({catalogueTest("old")}));
    LabStore::fromSettings();
    // The refresh goes on in the background with no task to wait for here, so the test polls until
    // the stamp moves from "st1" to the announced "st2".
    ASSERT_TRUE(waitUntil([] { return LabStore::stamp() == "st2"; }));
    EXPECT_EQ(ids(LabStore::tests()), QStringList({"hb", "k"}));
    EXPECT_EQ(asked(), 1);
}

}  // namespace
