// The clinic's print designs: fetched from the clinic server stand-in at most once per 300 seconds per
// clinic, kept in the local store, and read back when the server cannot be asked.
#include <QTimeZone>

#include "core/env/clock.h"
#include "data/local/app_session.h"
#include "data/store_fixture.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "print/designs/med_print.h"
#include "support/clinic_print.h"
#include "support/clinic_stand_in.h"
#include "sync/sync_trace.h"

namespace {

using OJson = nlohmann::ordered_json;
using testing_support::run;

const QString designsPath = QStringLiteral("Med/PrintDesigns");

// Session, clock source, fetch time and timeout are static state that outlives a test, so SetUp
// puts each in a known state and TearDown resets it.
class PrintDesigns : public StoreTest {
  protected:
    static void SetUpTestSuite() {
        run(DeviceIdent::init());
        run(ApiClient::init());
    }
    void SetUp() override {
        StoreTest::SetUp();
        stand.addUser(QStringLiteral("alnoor"), QStringLiteral("dr.sami"), QStringLiteral("pw"));
        run(ApiClient::setMode(QStringLiteral("local")));
        run(ApiClient::setLocalUrl(stand.server().baseUrl()));
        ApiClient::setReloginHook(nullptr);
        ASSERT_TRUE(run(ApiClient::login(QStringLiteral("alnoor"), QStringLiteral("dr.sami"),
                                         QStringLiteral("pw"), {}))
                        .b("ok"));
        useClinic(QStringLiteral("alnoor"));
        // Without this, a fetch remembered from an earlier test could still count as fresh and the
        // first kind() would send no request.
        MedPrint::forgetFetch();
        MedPrint::setFetchTimeout(std::chrono::milliseconds(20000));
        run(SyncTrace::clear());
        // Tests move this fixed time by hand, so the 300 second limit is tried to the millisecond
        // without waiting.
        now = QDateTime(QDate(2024, 5, 6), QTime(8, 0), QTimeZone::utc());
        Clock::setSource([this] { return now.toLocalTime(); });
        print.setDesigns(rxDesigns());
        // Done last, so that the requests of the login and setup above are not in the log a test
        // counts from.
        stand.server().clearLog();
    }
    void TearDown() override {
        // The clock source captures this fixture by pointer, so it must be removed before the
        // fixture is destroyed.
        Clock::setSource({});
        MedPrint::forgetFetch();
        MedPrint::setFetchTimeout(std::chrono::milliseconds(20000));
        AppSession::clear();
        StoreTest::TearDown();
    }
    // Session scope and store owner change together, because the scope tells which clinic is
    // asking and the owner whose stored data is read. There is no new login, so the signed-in
    // connection stays that of the first clinic.
    static void useClinic(const QString& slug) {
        AppSession::clear();
        AppSession::setScope(slug + QStringLiteral(":dr.sami"));
        run(LocalStore::useOwner(slug + QStringLiteral(":dr.sami")));
    }
    // A reply with one kind. The null label is there to show that it is read as an empty text and
    // not dropped.
    static OJson rxDesigns(const char* name = "A5 green") {
        return testing_support::ClinicPrint::designsReply(
            QStringLiteral("MEDRX"),
            OJson::array({{{"rid", 7},
                           {"name", name},
                           {"isDefault", true},
                           {"paperSize", "A5"},
                           {"layoutJson", "{}"}}}),
            {{"seller.Name", "Al Noor"}, {"curr.Sub", nullptr}});
    }
    PrintKind kind(const char* name = "MEDRX") { return run(MedPrint::kind(QString::fromLatin1(name))); }
    int fetches() { return stand.server().count(designsPath); }
    // Keeps just the lines that report print designs as not updated, so other trace entries cannot
    // disturb the counts.
    QStringList traceLines() {
        QStringList out;
        for (const QString& line : SyncTrace::lines())
            if (line.contains(QStringLiteral("تصاميم الطباعة لم تُحدَّث: "))) out.append(line);
        return out;
    }

    // Must be declared before print, whose initializer already uses this server.
    testing_support::ClinicStandIn stand;
    testing_support::ClinicPrint print{stand.server()};
    QDateTime now;
};

TEST_F(PrintDesigns, AreFetchedOnceAndReadFromTheReply) {
    const PrintKind k = kind();
    ASSERT_EQ(k.designs.size(), 1);
    EXPECT_EQ(k.designs[0].rid, 7);
    EXPECT_EQ(k.designs[0].name, QStringLiteral("A5 green"));
    EXPECT_TRUE(k.designs[0].isDefault);
    EXPECT_EQ(k.designs[0].paperSize, QStringLiteral("A5"));
    EXPECT_EQ(k.labels.value(QStringLiteral("seller.Name")), QStringLiteral("Al Noor"));
    // The default "absent" tells a missing key from a null one: the null label has to be present
    // and empty.
    EXPECT_EQ(k.labels.value(QStringLiteral("curr.Sub"), QStringLiteral("absent")), QString());
    EXPECT_EQ(fetches(), 1);
    // The stored key carries the clinic without the user name, and the value is the whole reply,
    // not the parsed kind.
    const auto stored = run(LocalStore::getJson(QStringLiteral("alnoor:print-designs")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, rxDesigns());
}

TEST_F(PrintDesigns, StayFreshForExactlyThreeHundredSecondsPerClinic) {
    kind();
    now = now.addSecs(300);
    // Asking for a different kind sends no request either, since one fetch brings the designs of
    // every kind.
    kind("MEDINV");
    EXPECT_EQ(fetches(), 1) << "300 s after the last fetch is still fresh";
    // Now 300.001 s after the fetch, which is just past the limit.
    now = now.addMSecs(1);
    kind();
    EXPECT_EQ(fetches(), 2) << "a moment later the server is asked again";
    useClinic(QStringLiteral("other"));
    kind();
    EXPECT_EQ(fetches(), 3) << "another clinic is never served from the first one's memory";
}

TEST_F(PrintDesigns, ARestartAsksTheServerAgain) {
    kind();
    // Stands for the restart: it drops the remembered fetch but leaves the stored copy, which the
    // offline test below relies on.
    MedPrint::forgetFetch();
    kind();
    EXPECT_EQ(fetches(), 2);
}

TEST_F(PrintDesigns, OfflineUseTheStoredCopyWithoutARequestOrTrace) {
    kind();
    // The server now holds another name, so the name that comes back tells whether the server or
    // the store was read.
    print.setDesigns(rxDesigns("newer"));
    MedPrint::forgetFetch();
    AppSession::setOffline(true);
    stand.server().clearLog();
    EXPECT_EQ(kind().designs.value(0).name, QStringLiteral("A5 green"));
    EXPECT_EQ(fetches(), 0);
    EXPECT_TRUE(traceLines().isEmpty());
}

TEST_F(PrintDesigns, APendingRegistrationAsksNoServer) {
    // Nothing has been fetched or stored in this test, so with no request allowed the list has to
    // be empty.
    AppSession::setPendingReg(true);
    EXPECT_TRUE(kind().designs.isEmpty());
    EXPECT_EQ(fetches(), 0);
}

TEST_F(PrintDesigns, TheDemoHasOnlyTheBuiltInLayout) {
    // Fills the store first, so the empty list below proves that the demo ignores a stored copy as
    // well.
    kind();
    MedPrint::forgetFetch();
    AppSession::setDemo(true);
    stand.server().clearLog();
    EXPECT_TRUE(kind().designs.isEmpty());
    EXPECT_EQ(fetches(), 0);
}

TEST_F(PrintDesigns, ARefusedFetchFallsBackToTheStoredCopyQuietly) {
    kind();
    MedPrint::forgetFetch();
    stand.server().inject(designsPath, {testing_support::ClinicFault::Kind::Refuse, QStringLiteral("busy")});
    EXPECT_EQ(kind().designs.value(0).name, QStringLiteral("A5 green"));
    // The refused request is counted too: one from the first kind() and one that was refused.
    EXPECT_EQ(fetches(), 2);
    EXPECT_TRUE(traceLines().isEmpty());
    // The clock has not moved, so a third request can only come from the refusal leaving no fresh
    // fetch behind.
    kind();
    EXPECT_EQ(fetches(), 3) << "a refusal does not count as a fresh fetch";
}

TEST_F(PrintDesigns, AServerThatDoesNotAnswerInTimeLeavesATraceLineAndTheStoredCopy) {
    EXPECT_EQ(MedPrint::fetchTimeout(), std::chrono::milliseconds(20000));
    kind();
    MedPrint::forgetFetch();
    // 400 ms against a reply held back for 3000 ms, so the timeout ends the wait long before the
    // answer is due.
    MedPrint::setFetchTimeout(std::chrono::milliseconds(400));
    testing_support::ClinicFault slow{testing_support::ClinicFault::Kind::Delay};
    slow.delay = std::chrono::milliseconds(3000);
    stand.server().inject(designsPath, slow);
    EXPECT_EQ(kind().designs.value(0).name, QStringLiteral("A5 green"));
    EXPECT_EQ(traceLines().size(), 1);
}

TEST_F(PrintDesigns, WithNothingStoredAndNoServerThereAreNoDesigns) {
    // Unlike a refusal, which is an answer and stays quiet, a dropped connection leaves a trace
    // line.
    stand.server().inject(designsPath, {testing_support::ClinicFault::Kind::Drop});
    EXPECT_TRUE(kind().designs.isEmpty());
    EXPECT_EQ(traceLines().size(), 1);
}

TEST_F(PrintDesigns, KindNamesAreExactWhileReplyKeysMatchInAnyCase) {
    print.setDesigns(OJson{
        {"ok", true},
        {"KINDS",
         {{"MEDRX", {{"Designs", OJson::array({{{"RID", 3}, {"NAME", "x"}}})}, {"SCALARS", {{"a", 1}}}}}}}});
    const PrintKind k = kind();
    ASSERT_EQ(k.designs.size(), 1);
    EXPECT_EQ(k.designs[0].rid, 3);
    EXPECT_EQ(k.labels.value(QStringLiteral("a")), QStringLiteral("1"));
    // Answered from the same reply, still fresh, so the empty list comes from the lower-case kind
    // name alone.
    EXPECT_TRUE(kind("medrx").designs.isEmpty());
}

TEST_F(PrintDesigns, AKindWithoutAnObjectIsEmptyAndMalformedDesignsFail) {
    // A kind that is a plain text counts as having no designs, while the wrong shapes inside a
    // kind object below throw.
    print.setDesigns(OJson{{"ok", true}, {"kinds", {{"MEDRX", "no"}}}});
    EXPECT_TRUE(kind().designs.isEmpty());
    // Each new reply needs this, or the fresh earlier one would be used and the changed server
    // data not seen.
    MedPrint::forgetFetch();
    print.setDesigns(OJson{{"ok", true}, {"kinds", {{"MEDRX", {{"designs", "no list"}}}}}});
    EXPECT_THROW(kind(), JsTypeError);
    MedPrint::forgetFetch();
    // Here the list is a real one, but its element is a number instead of an object.
    print.setDesigns(OJson{{"ok", true}, {"kinds", {{"MEDRX", {{"designs", OJson::array({1})}}}}}});
    EXPECT_THROW(kind(), JsTypeError);
}

TEST(PrintDesignRecord, ReadsLenientlyWithItsDefaults) {
    const PrintDesign empty = PrintDesign::fromJs(Js());
    EXPECT_EQ(empty.rid, 0);
    EXPECT_FALSE(empty.isDefault);
    EXPECT_FALSE(empty.paperSize.has_value());
    EXPECT_FALSE(empty.layoutJson.has_value());
    EXPECT_EQ(empty.orientation, 0);
    // Numbers may arrive as text, so "12.5" becomes 12.5, but the text "true" does not become a
    // true flag.
    const PrintDesign d =
        PrintDesign::fromJs(Js(OJson{{"isDefault", "true"}, {"marginTop", "12.5"}, {"orientation", 1}}));
    EXPECT_FALSE(d.isDefault) << "only the JSON value true marks the default";
    EXPECT_DOUBLE_EQ(d.marginTop, 12.5);
    EXPECT_EQ(d.orientation, 1);
}

TEST(PrintValuesMerge, JobValuesOverrideLabelsButAnEmptyValueNeverHidesOne) {
    // Three cases: a has a job value that wins, b has an empty job value that leaves the label,
    // and c has no label, so its empty value is kept and the key still exists.
    const PrintValues merged = MedPrint::merge(
        {{QStringLiteral("a"), QStringLiteral("label")}, {QStringLiteral("b"), QStringLiteral("kept")}},
        {{QStringLiteral("a"), QStringLiteral("job")},
         {QStringLiteral("b"), QString()},
         {QStringLiteral("c"), QString()}});
    EXPECT_EQ(merged.value(QStringLiteral("a")), QStringLiteral("job"));
    EXPECT_EQ(merged.value(QStringLiteral("b")), QStringLiteral("kept"));
    ASSERT_TRUE(merged.contains(QStringLiteral("c")));
    EXPECT_EQ(merged.value(QStringLiteral("c")), QString());
}

}  // namespace
