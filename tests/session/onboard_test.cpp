// A registration under review: the record, the local pending session and the status check against
// the stand-in's "MedAccount/Status".
#include <gtest/gtest.h>

#include <mutex>

#include "core/l10n/l10n.h"
#include "session/session_fixture.h"

using testing_support::run;

class OnboardTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Registered once per test; it reads `status` at each request, so a later answer() changes
        // the next reply without a new handler.
        server.handle("MedAccount/Status", [this](const ClinicRequest&) {
            std::lock_guard guard(lock);
            return ClinicReply::json(status);
        });
    }
    void answer(const OJson& reply) {
        std::lock_guard guard(lock);
        status = reply;
    }
    // Number 41 and its token are what the status request must carry. Fields not set here, such as
    // the state, keep what create() gives them.
    static OnboardState record(int kind = 1) {
        OnboardState r = OnboardState::create();
        r.regId = 41;
        r.token = "reg-token-41";
        r.kind = kind;
        r.slug = "clinic-a";
        r.userName = "omar";
        r.fullName = "Omar Haddad";
        r.specialty = "GP";
        r.clinicName = "Al-Noor";
        return r;
    }
    // Reads the store anew on each call, so a test sees what check() wrote and not its own copy.
    // Empty means no usable record.
    static std::optional<OnboardState> stored() { return run(Onboard::get()); }
    void TearDown() override {
        // SyncService holds this hook statically, so one set by Onboard::installHooks() would
        // otherwise still be there for the next test's sync.
        SyncService::setRegistrationCheck({});
        SessionTest::TearDown();
    }

    std::mutex lock;
    // The reply for a case that never calls answer(): still pending, with no note.
    OJson status = OJson::parse(R"({"ok": true, "state": 1, "note": ""})");
};

TEST_F(OnboardTest, FormatCode) {
    // The text is trimmed and upper-cased, and a dash goes in at exactly eight characters: "
    // abcd1234 " becomes "ABCD-1234", while five or nine characters stay in one piece.
    const QList<std::pair<QString, QString>> cases{
        {"  abcd1234 ", "ABCD-1234"}, {"abc12", "ABC12"}, {"abcd12345", "ABCD12345"}, {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Onboard::formatCode(in), out) << in.toStdString();
}

TEST_F(OnboardTest, TheRecordReadsBackAndFillsWhatIsMissing) {
    const OnboardState sent = record();
    run(Onboard::save(sent));
    const auto back = stored();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), sent.toJson());
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The clock is held because "soon" is no date and the sending time then falls back to the
    // current time, which must be comparable exactly.
    Clock::setSource([now] { return now; });
    // Keys match whatever their case and the text "12" is read as the number 12. The absent state
    // becomes 0 and the absent country "SY".
    const OnboardState loose =
        OnboardState::fromJs(Js(OJson::parse(R"({"regid": "12", "KIND": 2, "SentAt": "soon"})")));
    EXPECT_EQ(loose.regId, 12);
    EXPECT_EQ(loose.kind, 2);
    EXPECT_EQ(loose.state, 0);
    EXPECT_EQ(loose.country, "SY");
    EXPECT_EQ(loose.sentAt, now);
    // Valid JSON that is an array and not an object counts as no record.
    run(Secrets::set("nuv-onboard", "[1]"));
    EXPECT_FALSE(stored());
}

TEST_F(OnboardTest, PendingSessionsOfAClinicAndOfAJoiningDoctor) {
    struct Case {
        int kind;
        bool admin;
        int doctors;
        bool treats;
    };
    // Kinds 1 and 2 give an administrator, and kind 2 has no doctor and cannot treat. Each pass
    // starts over the session of the one before, so the doctor list must be replaced and not
    // extended: its size goes 1, 0, 1.
    for (const Case& c : {Case{1, true, 1, true}, Case{2, true, 0, false}, Case{3, false, 1, true}}) {
        SCOPED_TRACE(c.kind);
        run(Onboard::startPendingSession(record(c.kind)));
        EXPECT_TRUE(AppSession::pendingReg());
        EXPECT_TRUE(AppSession::offline());
        EXPECT_TRUE(AppSession::hasSession());
        EXPECT_EQ(AppSession::scope(), "clinic-a:omar");
        EXPECT_EQ(AppSession::isAdmin(), c.admin);
        EXPECT_EQ(AppSession::med().doctors.size(), c.doctors);
        EXPECT_EQ(AppSession::med().canTreat, c.treats);
        EXPECT_EQ(AppSession::med().clinic.state, 1);
        EXPECT_FALSE(AppSession::med().registryAllowed);
    }
}

TEST_F(OnboardTest, WithoutARecordTheCheckGivesNothing) {
    // The result is an empty optional, not an empty text, and no request is sent.
    EXPECT_FALSE(run(Onboard::check()));
    EXPECT_EQ(server.count("MedAccount/Status"), 0);
}

TEST_F(OnboardTest, StillPendingAndRejectedUpdateTheRecordAndTheSession) {
    run(Onboard::save(record()));
    run(Onboard::startPendingSession(record()));
    // Taken after the setup calls, so the later comparisons measure the checks alone.
    long long changes = Onboard::changeCount();
    EXPECT_EQ(run(Onboard::check()), L::t("reg.stillPending"));
    EXPECT_EQ(Onboard::changeCount(), changes);  // nothing changed
    const auto sent = server.requests("MedAccount/Status");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].field("regId"), "41");
    EXPECT_EQ(sent[0].field("token"), "reg-token-41");

    answer(OJson::parse(R"({"ok": true, "state": 3, "note": "Licence unreadable", "clinicName": ""})"));
    EXPECT_EQ(run(Onboard::check()), L::t("reg.rejectedShort"));
    EXPECT_EQ(Onboard::changeCount(), changes + 1);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->state, 3);
    EXPECT_EQ(stored()->note, "Licence unreadable");
    EXPECT_EQ(stored()->clinicName, "Al-Noor");  // an empty name keeps the stored one
    // The rejection reaches the open session as well as the stored record, so both show the same
    // state and note.
    EXPECT_EQ(AppSession::med().doctor.status, 3);
    EXPECT_EQ(AppSession::med().doctor.note, "Licence unreadable");
}

TEST_F(OnboardTest, ChecksDoNotOverlap) {
    run(Onboard::save(record()));
    // The delayed reply keeps the first check in flight while the second is made.
    server.inject("MedAccount/Status",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(300), 1});
    // The task starts running at the call, before anything awaits it, so checking() is already
    // true on the next line.
    QCoro::Task<std::optional<QString>> first = Onboard::check();
    EXPECT_TRUE(Onboard::checking());
    // The overlapping call gives up at once with no text and no request of its own; the first
    // still ends normally.
    EXPECT_FALSE(run(Onboard::check()));
    EXPECT_EQ(run(std::move(first)), L::t("reg.stillPending"));
    EXPECT_FALSE(Onboard::checking());
    EXPECT_EQ(server.count("MedAccount/Status"), 1);
}

TEST_F(OnboardTest, FailuresBecomeTexts) {
    run(Onboard::save(record()));
    // The server's own message is passed on as it is; a refusal without one gets a general text.
    // Stopping the server comes last because nothing answers after it.
    answer(OJson::parse(R"({"ok": false, "message": "Unknown registration"})"));
    EXPECT_EQ(run(Onboard::check()), "Unknown registration");
    answer(OJson::parse(R"({"ok": false})"));
    EXPECT_EQ(run(Onboard::check()), L::t("svc.unexpected"));
    server.stop();
    EXPECT_EQ(run(Onboard::check()), L::t("svc.unreach"));
    EXPECT_TRUE(stored());
}

TEST_F(OnboardTest, ApprovalWithoutTheSavedCredentialKeepsTheRecord) {
    run(Onboard::save(record()));
    answer(OJson::parse(R"({"ok": true, "state": 2, "note": ""})"));
    // No credential was saved, so there is nothing to sign in with. The record stays, now with
    // state 2, and the approval is not lost.
    EXPECT_EQ(run(Onboard::check()), L::t("reg.credsLost"));
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->state, 2);
}

TEST_F(OnboardTest, ApprovalSignsInAndClearsTheRecord) {
    run(Onboard::save(record()));
    run(Creds::save(cred("omar", "pw-omar")));
    run(Onboard::startPendingSession(record()));
    answer(OJson::parse(R"({"ok": true, "state": 2, "note": "", "clinicName": "Al-Noor Clinic"})"));
    const long long changes = Onboard::changeCount();
    EXPECT_EQ(run(Onboard::check()), L::t("reg.approvedMsg"));
    EXPECT_FALSE(stored());
    EXPECT_TRUE(Onboard::approvedNow());
    EXPECT_EQ(Onboard::changeCount(), changes + 1);
    EXPECT_FALSE(AppSession::pendingReg());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(server.count("MedAccount/Login"), 1);
    // The flag is static and would otherwise stay set for the next test.
    Onboard::setApprovedNow(false);
    // The sign-in starts a sync of its own; it must have pulled and gone idle before the test
    // ends.
    settleAfterLogin();
}

TEST_F(OnboardTest, ApprovalWhoseSignInFailsReopensThePendingSession) {
    run(Onboard::save(record()));
    run(Creds::save(cred("omar", "wrong")));
    answer(OJson::parse(R"({"ok": true, "state": 2, "note": ""})"));
    EXPECT_TRUE(run(Onboard::check()));
    ASSERT_TRUE(stored());
    // This case never opened a pending session itself, so the one found here comes from check().
    EXPECT_TRUE(AppSession::pendingReg());
}

TEST_F(OnboardTest, AnExplicitSyncDuringAPendingRegistrationChecksItAndAnswersWithItsText) {
    Onboard::installHooks();
    run(Onboard::save(record()));
    run(Onboard::startPendingSession(record()));
    // The cases share one record: after the second it is rejected, and the third sync still checks
    // it.
    const QList<std::pair<const char*, QString>> cases{
        {R"({"ok": true, "state": 1, "note": ""})", L::t("reg.stillPending")},
        {R"({"ok": true, "state": 3, "note": "Licence unreadable"})", L::t("reg.rejectedShort")},
        {R"({"ok": false, "message": "Unknown registration"})", "Unknown registration"},
    };
    for (const auto& [reply, text] : cases) {
        SCOPED_TRACE(reply);
        // Emptying the log makes the request counts below belong to this case alone.
        clearLog();
        answer(OJson::parse(reply));
        EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(false, text));
        EXPECT_EQ(server.count("MedAccount/Status"), 1);
        EXPECT_TRUE(AppSession::pendingReg());
        // The sync ends with the check's text and never gets as far as pulling changes.
        EXPECT_EQ(server.count("Med/Changes"), 0);
    }
}

TEST_F(OnboardTest, AnExplicitSyncThatFindsTheRegistrationApprovedSignsInAndGoesOn) {
    Onboard::installHooks();
    run(Onboard::save(record()));
    run(Creds::save(cred("omar", "pw-omar")));
    run(Onboard::startPendingSession(record()));
    clearLog();
    answer(OJson::parse(R"({"ok": true, "state": 2, "note": ""})"));
    const SyncService::Outcome outcome = run(SyncService::trySync());
    // Just the pending text is ruled out, since the sync goes on after the sign-in and ends with a
    // result of its own.
    EXPECT_NE(outcome.second, L::t("reg.stillPending"));
    EXPECT_EQ(server.count("MedAccount/Status"), 1);
    EXPECT_EQ(server.count("MedAccount/Login"), 1);
    EXPECT_FALSE(AppSession::pendingReg());
    EXPECT_FALSE(stored());
    Onboard::setApprovedNow(false);
    settleAfterLogin();
}
