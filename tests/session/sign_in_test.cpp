// Sign-in against the clinic server stand-in: online, offline from the saved snapshot, silently,
// the background check, and leaving, switching and signing out.
#include <gtest/gtest.h>

#include <functional>

#include "core/l10n/l10n.h"
#include "data/local/local_store.h"
#include "data/store/med_store_internal.h"
#include "session/session_fixture.h"
#include "sync/catalogues/pic_store.h"

using testing_support::run;

// The tests share one pattern: bring the session to a known state, inject a fault or change the
// address, then read back what the session, the saved credential and the server's request log
// hold.
class SignInTest : public SessionTest {
  protected:
    // Takes the full key with the scope in front, such as "clinic-a:omar:login-snapshot"; an empty
    // optional means no such record.
    std::optional<OJson> stored(const QString& key) { return run(LocalStore::getJson(key)); }
    // Needs an open session, since the row is filed under the current scope. The insert goes
    // straight to the table, round the sync service, so the service is told to refresh afterwards.
    void queueOne() {
        auto db = run(LocalStore::db());
        run(
            db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts) "
                     "VALUES (?, 'patient', 'p1', '{}', '', '2026-03-01T09:00:00', 0)",
                     {AppSession::scope()}));
        run(SyncService::refreshPending());
    }
    // The background check's end: the mark is cleared once it is over.
    static void waitForBackgroundCheck() {
        // A timeout marks the test as failed but returns from this helper alone; the calling test
        // goes on with its next line.
        ASSERT_TRUE(testing_support::waitUntil([] { return !AppSession::verifying(); }, 20000));
    }
};

// The name is typed as "Omar" while the scope and the record keys are expected as "omar", so a
// sign-in must lead to the same records however the name is capitalised.
TEST_F(SignInTest, OnlineStoresSnapshotCredentialAccountAndLoadsTheEssentials) {
    // False here and true after the sign-in: the pair shows that the sign-in itself loaded the
    // essentials.
    EXPECT_FALSE(SignIn::essentialsFresh(std::chrono::hours(1)));
    const SignInResult r = run(SignIn::online(cred("Omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    EXPECT_FALSE(r.message);
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "clinic-a:omar");
    // Compared in lower case, so the spelling the owner is kept under is left open, unlike the
    // scope, which must match exactly.
    EXPECT_EQ(LocalStore::owner().toLower(), "clinic-a:omar");
    const auto snapshot = stored("clinic-a:omar:login-snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(Js(*snapshot).b("ok"));
    EXPECT_TRUE(stored("clinic-a:omar:med-essentials"));
    EXPECT_TRUE(AppSession::med().ok);
    EXPECT_TRUE(SignIn::essentialsFresh(std::chrono::hours(1)));
    EXPECT_EQ(server.count("Med/Essentials"), 1);
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->baseUrl, server.baseUrl());
    ASSERT_EQ(accounts().size(), 1);
    // Noted from the essentials: the doctor's full name.
    ASSERT_TRUE(AppSession::med().doctor.isDoctor);
    // Without this check the comparison of names below would also pass for two empty strings.
    EXPECT_FALSE(AppSession::med().doctor.fullName.isEmpty());
    EXPECT_EQ(accounts().first().name, AppSession::med().doctor.fullName);
    EXPECT_TRUE(PinLock::unlocked());
    settleAfterLogin();
}

// Each round starts a slow load, ends the session under it, and then lets the answer arrive. The
// late answer must change neither the essentials nor their time.
TEST_F(SignInTest, EssentialsAnsweredAfterTheirSessionEndedAreDropped) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The third case is the hard one: the scope is "clinic-a:omar" before and after, so comparing
    // scopes alone would take the new session for the old one.
    const Case cases[] = {
        {"signed out", [] { AppSession::clear(); }},
        {"another user's session", [] { AppSession::setScope("clinic-a:lina"); }},
        {"the same user signed out and in again",
         [this] {
             AppSession::clear();
             ASSERT_EQ(run(SignIn::online(cred("omar", "pw-omar"))).outcome, SignInOutcome::ok);
             settleAfterLogin();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(SignIn::online(cred("omar", "pw-omar"))).outcome, SignInOutcome::ok);
        settleAfterLogin();
        // The sign-in above has already asked for the essentials, so the later check counts from
        // here and not from zero.
        const int asked = server.count("Med/Essentials");
        // Long enough for a sign-in to end first.
        server.inject("Med/Essentials",
                      {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(2500), 1});
        // A QCoro task starts running when it is called, so the load belongs to the old session
        // although it is awaited further down. Awaiting it here would let it finish before the
        // session ends.
        QCoro::Task<> loading = SignIn::loadEssentials();
        c.end();
        // Read after the session has ended, because in the third case the new sign-in sets a time
        // of its own. What must not move it is the late answer.
        const std::optional<QDateTime> loadedAt = SignIn::essentialsAt();
        // Emptied so that loaded essentials seen below could come from the late answer alone; in
        // the third case the new sign-in has just filled them.
        AppSession::setMed(MedEssentials{});
        run(std::move(loading));
        // At least one more, not exactly one: in the third case the second sign-in asks for the
        // essentials as well.
        EXPECT_GE(server.count("Med/Essentials"), asked + 1) << "asked, and answered late";
        EXPECT_FALSE(AppSession::med().ok) << "not put into the session that follows";
        EXPECT_EQ(SignIn::essentialsAt(), loadedAt);
        EXPECT_EQ(PicStore::_applying(), 0) << "no pictures applied for it";
        server.clearFaults();
        clearLog();
        AppSession::clear();
    }
}

// The sync that follows a sign-in must be put off while the gate is taken, not dropped: no request
// while it is held, one after it is released.
TEST_F(SignInTest, ASignInWhileAnotherCycleRunsStillPullsOnceThatCycleEnds) {
    // Another cycle holds the one gate while the sign-in starts its sync.
    ASSERT_TRUE(SyncService::gate().tryEnter());
    const SignInResult r = run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok);
    // The condition is never true, so this handles events for the whole 300 ms and its result is
    // of no interest. It gives a sync that ignored the gate the time to show up in the count
    // below.
    testing_support::waitUntil([] { return false; }, 300);
    EXPECT_EQ(server.count("Med/Changes"), 0);
    SyncService::gate().exit();
    settleAfterLogin();
    // One exactly: the delayed pull is neither lost nor repeated.
    EXPECT_EQ(server.count("Med/Changes"), 1);
}

// The cases run one after another in the same fixture, so a session or credential left behind by
// one would also spoil the next.
TEST_F(SignInTest, RefusalsAndFailuresLeaveTheSessionAlone) {
    struct Case {
        const char* name;
        SavedCred credential;
        std::function<void()> arrange;
        SignInOutcome outcome;
        // An empty text means that the wording is not compared; a message must still be there.
        QString message;
    };
    // An answer from the server counts as rejected, even an HTML error page with status 500. The
    // dropped connection, which brings no answer, is the network case.
    const QList<Case> cases{
        {"wrong password", cred("omar", "nope"), [] {}, SignInOutcome::rejected, ""},
        {"refused with a message", cred("omar", "pw-omar"),
         [this] {
             server.inject("MedAccount/Login",
                           {ClinicFault::Kind::Refuse, "Account disabled", true, 0, {}, 1});
         },
         SignInOutcome::rejected, "Account disabled"},
        {"refused without a message", cred("omar", "pw-omar"),
         [this] {
             server.inject("MedAccount/Login", {ClinicFault::Kind::Refuse, "", false, 0, {}, 1});
         },
         SignInOutcome::rejected, L::t("login.fail")},
        {"server fault", cred("omar", "pw-omar"),
         [this] {
             server.inject("MedAccount/Login", {ClinicFault::Kind::HtmlError, "Boom", true, 500, {}, 1});
         },
         SignInOutcome::rejected, ""},
        {"dropped connection", cred("omar", "pw-omar"),
         [this] {
             server.inject("MedAccount/Login", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
         },
         SignInOutcome::network, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const SignInResult r = run(SignIn::online(c.credential));
        EXPECT_EQ(r.outcome, c.outcome);
        // Stops here when there is no message, as the lines below dereference it.
        ASSERT_TRUE(r.message);
        if (!c.message.isEmpty()) EXPECT_EQ(*r.message, c.message);
        // The text may be shown to the user, so it must not repeat the password that was typed.
        EXPECT_FALSE(r.message->contains(c.credential.password));
        EXPECT_FALSE(AppSession::hasSession());
        EXPECT_FALSE(saved());
        // Keeps a fault that was not used up from reaching the next case.
        server.clearFaults();
    }
}

// An earlier sign-in has left a snapshot, so an offline try would have something to open. Having
// no session at the end shows that the rejection was final.
TEST_F(SignInTest, SilentWithAWrongPasswordIsRejectedWithoutAnOfflineTry) {
    signedInOnceAsOmar();
    SavedCred wrong = *saved();
    wrong.password = "nope";
    const SignInResult r = run(SignIn::silent(wrong));
    EXPECT_EQ(r.outcome, SignInOutcome::rejected);
    EXPECT_FALSE(AppSession::hasSession());
}

// Omar has signed in before and lina has not; with the same server down, that alone decides
// whether the silent sign-in opens a session.
TEST_F(SignInTest, ServerDownWithASnapshotSignsInOfflineAndWithoutOneSaysSo) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    serverDown();
    const SignInResult r = run(SignIn::silent(omar));
    ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
    EXPECT_TRUE(AppSession::offline());
    EXPECT_TRUE(AppSession::med().ok);  // the saved essentials
    EXPECT_EQ(AppSession::userName(), "omar");
    run(SyncService::waitIdle());

    AppSession::clear();
    SavedCred lina = cred("lina", "pw-lina");
    // Gives lina the address omar's credential is bound to, so the missing snapshot is what turns
    // her away and not a different server.
    lina.baseUrl = omar.baseUrl;
    const SignInResult none = run(SignIn::silent(lina));
    EXPECT_EQ(none.outcome, SignInOutcome::network);
    EXPECT_EQ(none.message, L::t("login.noSavedData"));
    // The silent sign-in passes on the text of its offline try: asking offline directly gives the
    // same message.
    EXPECT_EQ(run(SignIn::offline(lina)).message, L::t("login.noSavedData"));
    EXPECT_FALSE(AppSession::hasSession());
}

// Being refused offline shows in two ways: the direct call reports refused, while the silent one
// reports network, because the server was what failed first. Both carry the same text.
TEST_F(SignInTest, AnOnlineOnlyAccountIsRefusedOffline) {
    server.addUser("clinic-a", "wafa", "pw-wafa", "Wafa", false, 1);
    const SignInResult first = run(SignIn::online(cred("wafa", "pw-wafa")));
    ASSERT_EQ(first.outcome, SignInOutcome::ok);
    settleAfterLogin();
    AppSession::clear();
    // Read after the session was cleared: ending a session this way leaves the saved credential in
    // place.
    const SavedCred wafa = *saved();
    const SignInResult offline = run(SignIn::offline(wafa));
    EXPECT_EQ(offline.outcome, SignInOutcome::refused);
    EXPECT_EQ(offline.message, L::t("login.onlineOnly"));
    serverDown();
    const SignInResult silent = run(SignIn::silent(wafa));
    EXPECT_EQ(silent.outcome, SignInOutcome::network);
    EXPECT_EQ(silent.message, L::t("login.onlineOnly"));
    EXPECT_FALSE(AppSession::hasSession());
}

// The server is up but slow. Its answer would come after 30 seconds, well past the twelve the
// silent sign-in waits, so the test really takes about that long.
TEST_F(SignInTest, SilentGivesUpOnlineAfterTwelveSecondsAndOpensOffline) {
    signedInOnceAsOmar();
    server.inject("MedAccount/Login", {ClinicFault::Kind::Delay, "", true, 0, std::chrono::seconds(30), 1});
    const SignInResult r = run(SignIn::silent(*saved()));
    EXPECT_EQ(r.outcome, SignInOutcome::ok);
    EXPECT_TRUE(AppSession::offline());
    server.clearFaults();
    run(SyncService::waitIdle());
}

// The second server knows the same account and password, so a login sent there would succeed. The
// refusal must therefore come from comparing addresses before anything is sent.
TEST_F(SignInTest, ASavedPasswordIsNotSentToAnotherServer) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    testing_support::ClinicServer other;
    other.start();
    other.addUser("clinic-a", "omar", "pw-omar");
    run(ApiClient::setLocalUrl(other.baseUrl()));
    // Both calls are made before the loop body runs. The silent and the online way are held to the
    // same rule once the credential carries an address.
    for (const SignInResult& r : {run(SignIn::silent(omar)), run(SignIn::online(omar))}) {
        EXPECT_EQ(r.outcome, SignInOutcome::refused);
        EXPECT_EQ(r.message, L::t("svc.sessionLost"));
    }
    EXPECT_EQ(other.count("MedAccount/Login"), 0);
    // The same account typed afresh is sent, and binds the saved credential to the new address.
    EXPECT_EQ(run(SignIn::online(cred("omar", "pw-omar"))).outcome, SignInOutcome::ok);
    EXPECT_EQ(saved()->baseUrl, other.baseUrl());
    // The new sign-in syncs with the second server, so that work has to end before the server is
    // stopped.
    run(SyncService::waitIdle());
    other.stop();
}

TEST_F(SignInTest, TheBackgroundCheckBringsAnOfflineSessionOnline) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    SignIn::verifyInBackground(omar);
    // The mark must be set by the time the call returns. The wait below looks for it to be cleared
    // and would otherwise end before the check had begun.
    EXPECT_TRUE(AppSession::verifying());
    waitForBackgroundCheck();
    EXPECT_FALSE(AppSession::offline());
    EXPECT_TRUE(AppSession::hasSession());
    // Opening offline sends no login, so the one counted is the background check's.
    EXPECT_EQ(server.count("MedAccount/Login"), 1);
    // Matched against the trace's own wording, so a change of that text has to be made here too.
    EXPECT_TRUE(traced("الدخول بالخلفية تمّ"));
    settleAfterLogin();
}

// Failing to reach the server says nothing about the account, so the session stays open, in
// contrast to the refusal tested next.
TEST_F(SignInTest, AnUnreachableServerKeepsTheSessionOffline) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    serverDown();
    SignIn::verifyInBackground(omar);
    waitForBackgroundCheck();
    EXPECT_TRUE(AppSession::offline());
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_TRUE(traced("لا وصول للخادم"));
}

TEST_F(SignInTest, ARefusedBackgroundCheckEndsTheSessionWithTheServersMessage) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    // Optional, so that a handler which was never called differs from one called with an empty
    // text.
    std::optional<QString> shown;
    // Starts as true, so that false can only have been read inside the handler: the session must
    // already be over when the message is shown.
    bool sessionWhenShown = true;
    SignIn::setOnSessionEnded([&](QString message) -> QCoro::Task<> {
        shown = message;
        sessionWhenShown = AppSession::hasSession();
        co_return;
    });
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    server.inject("MedAccount/Login", {ClinicFault::Kind::Refuse, "Password changed", true, 0, {}, 1});
    SignIn::verifyInBackground(omar);
    waitForBackgroundCheck();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "Password changed");
    EXPECT_FALSE(sessionWhenShown);
    EXPECT_FALSE(AppSession::hasSession());
}

// The refusal belongs to omar's check, but by the time it is handled the session is lina's. Acting
// on it would close an account it was not about.
TEST_F(SignInTest, ARefusalAfterTheUserMovedOnIsIgnored) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    bool ended = false;
    SignIn::setOnSessionEnded([&](QString) -> QCoro::Task<> {
        ended = true;
        co_return;
    });
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    server.inject("MedAccount/Login", {ClinicFault::Kind::Refuse, "No", true, 0, {}, 1});
    // The answer is handled once events are processed in the wait below, which leaves room to
    // change the account first.
    SignIn::verifyInBackground(omar);
    AppSession::setScope("clinic-a:lina");  // another account opened meanwhile
    waitForBackgroundCheck();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(AppSession::hasSession());
}

TEST_F(SignInTest, LeavingOfflineAsksNothingOnlineLogsOutAndBothKeepTheAccount) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    run(PinLock::set("1234", omar));
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    // The log must hold nothing from before, since leaving offline is expected to add no request
    // at all.
    clearLog();
    run(SignIn::leave());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(AppSession::hasSession());

    ASSERT_EQ(run(SignIn::online(omar)).outcome, SignInOutcome::ok);
    // The sync after the sign-in has to be over before the log is cleared; its requests would
    // otherwise land in the exact list compared below.
    settleAfterLogin();
    clearLog();
    run(SignIn::leave());
    QStringList paths;
    for (const ClinicRequest& q : server.requests()) paths << q.path;
    // With nothing queued, leaving goes straight to the logout without a sync.
    EXPECT_EQ(paths, QStringList({"MedAccount/Logout"}));
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(accounts().size(), 1);
    EXPECT_TRUE(run(PinLock::hasPin(omar)));
}

TEST_F(SignInTest, LeavingWithWaitingChangesSyncsFirstAndNotesTheCount) {
    signedInOnceAsOmar();
    ASSERT_EQ(run(SignIn::online(*saved())).outcome, SignInOutcome::ok);
    settleAfterLogin();
    // The save fails on every try, so the queued change is still waiting when the session ends.
    server.inject("Med/PatientSave", {ClinicFault::Kind::Drop, "", true, 0, {}, -1});
    // Queued after the sign-in has settled, so the attempt counted below is made by leaving and
    // not by the sign-in's own sync.
    queueOne();
    run(SignIn::leave());
    EXPECT_GE(server.count("Med/PatientSave"), 1);
    EXPECT_EQ(accounts().first().pending, 1);
}

// Signing out removes the account and its PIN, which leaving keeps. It returns false and changes
// nothing while a change is queued, as forgetting the account could lose that change.
TEST_F(SignInTest, SignOutForgetsTheAccountButNotWhileChangesWait) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    run(PinLock::set("1234", omar));
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    queueOne();
    EXPECT_FALSE(run(SignIn::signOut()));
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_TRUE(saved());

    // Deleted behind the sync service's back and without a refresh, so the next call has to notice
    // the empty queue by itself.
    run(run(LocalStore::db())->exec("DELETE FROM PendingOp"));
    EXPECT_TRUE(run(SignIn::signOut()));
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_FALSE(saved());
    EXPECT_TRUE(accounts().isEmpty());
    EXPECT_FALSE(run(PinLock::hasPin(omar)));
    EXPECT_FALSE(PinLock::unlocked());
    EXPECT_EQ(server.count("MedAccount/Logout"), 0);  // the session was offline
}

TEST_F(SignInTest, SwitchingLeavesAndMakesTheChosenAccountCurrent) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    ASSERT_EQ(run(SignIn::online(cred("lina", "pw-lina"))).outcome, SignInOutcome::ok);
    settleAfterLogin();
    // Locked beforehand, so that the unlocked state at the end is the work of the switch.
    PinLock::setUnlocked(false);
    run(SignIn::switchTo(omar));
    // Switching does not sign in: it ends lina's session and puts omar first, and opening his
    // session is a separate step.
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(saved()->userName, "omar");
    EXPECT_EQ(accounts().first().userName, "omar");
    EXPECT_TRUE(PinLock::unlocked());
}

// The same address rule as for a saved password, met in the background. Here a session is already
// open, so the mismatch has to end it and tell the user.
TEST_F(SignInTest, TheBackgroundCheckAsksAFreshSignInAfterTheAddressChanged) {
    signedInOnceAsOmar();
    const SavedCred omar = *saved();
    std::optional<QString> shown;
    SignIn::setOnSessionEnded([&](QString message) -> QCoro::Task<> {
        shown = message;
        co_return;
    });
    ASSERT_EQ(run(SignIn::offline(omar, false)).outcome, SignInOutcome::ok);
    testing_support::ClinicServer other;
    other.start();
    other.addUser("clinic-a", "omar", "pw-omar");
    // Changed after the offline session was opened, so the check is the first to meet the new
    // address.
    run(ApiClient::setLocalUrl(other.baseUrl()));
    SignIn::verifyInBackground(omar);
    waitForBackgroundCheck();
    EXPECT_EQ(shown, L::t("svc.sessionLost"));
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(other.count("MedAccount/Login"), 0);
    other.stop();
}

TEST_F(SignInTest, OnlineSignInRepricesOpenBillsUnderTheLoadedEssentials) {
    // An open visit priced before any bill rule was known (-1: no estimate), and no pass remembered.
    med_store::clearMemory();
    // Opens omar's store before he signs in, so that the visit is already there when the
    // essentials arrive.
    run(LocalStore::useOwner("clinic-a:omar"));
    {
        auto db = run(LocalStore::db());
        // Two at 75.0 with no discount make 150.0, the amount that must replace the -1 once the
        // bill is priced.
        insertRow(
            *db, "MedVisit",
            {{"Id", "v1"},
             {"PatientId", "p1"},
             {"Scope", "clinic-a"},
             {"VisitDate", "2026-03-01T09:00:00"},
             {"ChargesJson", R"([{"SrvId":1,"Text":"Consultation","Qty":2,"Price":75.0,"Discount":0}])"},
             {"PayEst", -1.0}});
    }
    run(LocalStore::useOwner(""));
    ASSERT_EQ(run(SignIn::online(cred("Omar", "pw-omar"))).outcome, SignInOutcome::ok);
    auto db = run(LocalStore::db());
    const auto rows = run(db->rows("SELECT PayEst FROM MedVisit WHERE Id = 'v1'"));
    // Makes sure the visit was found before its first row is read.
    ASSERT_EQ(rows.size(), 1);
    // The stand-in's clinic has a bill rule without tax and no insurance: the patient pays it all.
    EXPECT_DOUBLE_EQ(rows[0].value("PayEst").toDouble(), 150.0);
    settleAfterLogin();
}
