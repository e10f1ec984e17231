// The saved credential and the remembered accounts: their JSON, their order, what a save keeps, and
// that one unreadable entry or list never costs the other accounts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/log/crash.h"
#include "data/local/secrets.h"
#include "session/session_fixture.h"

using testing_support::run;

class CredsTest : public SessionTest {
  protected:
    // Writes raw text through Secrets and so bypasses Accounts, which lets a test plant a list
    // that Accounts itself would not produce.
    static void storeAccounts(const QString& json) { run(Secrets::set("nuv-accounts", json)); }
    // Looks in the folder of the protected file itself, so the count covers copies set aside next
    // to it. A test that needs an exact number must start with none left.
    QStringList asideFiles() const {
        return QDir(QFileInfo(Secrets::pathOf("nuv-accounts")).path())
            .entryList({"sec-nuv-accounts.bin.unreadable-*"}, QDir::Files);
    }
    // The clock source reads the member at each call instead of a copy, so time stands still
    // between calls and moves only by the given amount.
    void advanceClock(qint64 ms) {
        now = now.addMSecs(ms);
        Clock::setSource([this] { return now; });
    }
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
};

TEST_F(CredsTest, JsonHasTheKeysInOrderAndReadsBack) {
    SavedCred c = cred("Omar", "pw");
    c.secretKey = "k";
    c.name = "Dr Omar";
    c.pending = 3;
    c.lastUsed = 1700000000000;
    c.baseUrl = "https://x.example";
    const OJson j = c.toJson();
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys << QString::fromStdString(it.key());
    // The lists are compared as a whole, so a key in another position fails just as a missing one
    // does.
    EXPECT_EQ(keys, QStringList({"Slug", "StoreName", "UserName", "Password", "SecretKey", "Name", "Pending",
                                 "LastUsed", "BaseUrl"}));
    const SavedCred back = SavedCred::fromJson(j);
    EXPECT_EQ(back.toJson(), j);
}

TEST_F(CredsTest, FromJsonReadsLenientlyButRefusesTextCounts) {
    // A number given for a text becomes its digits, null becomes an empty text, a fraction is cut
    // (2.9 gives 2, not 3) and an absent count is 0.
    const SavedCred c = SavedCred::fromJson(OJson::parse(R"({"Slug": 7, "UserName": null, "Pending": 2.9})"));
    EXPECT_EQ(c.slug, "7");
    EXPECT_EQ(c.userName, "");
    EXPECT_EQ(c.pending, 2);
    EXPECT_EQ(c.lastUsed, 0);
    // A count given as text throws and does not turn into 3 or 0. The tests of unreadable
    // credentials and lists further down use this same refusal to make their bad entries.
    EXPECT_THROW(SavedCred::fromJson(OJson::parse(R"({"Pending": "3"})")), JsTypeError);
    EXPECT_THROW(SavedCred::fromJson(OJson::parse(R"([1])")), JsTypeError);
}

TEST_F(CredsTest, ScopeAndShownName) {
    SavedCred c = cred("Omar", "pw", "Clinic-A");
    EXPECT_EQ(c.scope(), "clinic-a:omar");
    // A name of blanks only counts as no name, so the user name is shown, in the case it was
    // typed. The scope, by contrast, is in lower case throughout.
    c.name = "   ";
    EXPECT_EQ(c.shown(), "Omar");
    c.name = "Dr Omar";
    EXPECT_EQ(c.shown(), "Dr Omar");
}

TEST_F(CredsTest, SaveMakesTheCredentialCurrentBindsItAndRemembersTheClinic) {
    EXPECT_FALSE(saved());
    EXPECT_FALSE(run(Creds::lastStore()));
    run(Creds::save(cred("omar", "pw-omar")));
    const std::optional<SavedCred> current = saved();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->password, "pw-omar");
    EXPECT_EQ(current->baseUrl, ApiClient::baseUrl());
    EXPECT_TRUE(current->boundHere());
    // Saving also puts the credential in the remembered accounts, so a caller needs no separate
    // Accounts::put.
    ASSERT_EQ(accounts().size(), 1);
    const auto last = run(Creds::lastStore());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->first, "clinic-a");
    EXPECT_EQ(last->second, "Clinic A");
    run(Creds::clear());
    EXPECT_FALSE(saved());
    run(Creds::clear());  // a missing secret is no error
}

TEST_F(CredsTest, LastStoreWithoutSlugIsNone) {
    Prefs* prefs = run(Prefs::instance());
    // The three texts are an empty slug, text that is no JSON, and an object without the slug. A
    // name alone is not enough to give a clinic.
    for (const char* stored : {R"({"slug": "", "name": "X"})", "not json", R"({"name": "X"})"}) {
        SCOPED_TRACE(stored);
        run(prefs->setString("nuv-last-store", stored));
        EXPECT_FALSE(run(Creds::lastStore()));
    }
}

TEST_F(CredsTest, UnreadableCurrentCredentialReadsAsNone) {
    // The first two texts do not parse. The last two are valid JSON that fromJson refuses: an
    // array instead of an object, and a count given as text.
    for (const char* stored : {"", "{", "[]", R"({"Pending": "x"})"}) {
        SCOPED_TRACE(stored);
        run(Secrets::set("nuv-cred", stored));
        EXPECT_FALSE(saved());
    }
}

TEST_F(CredsTest, AccountsAreNewestFirstAndOneEntryPerScope) {
    Clock::setSource([this] { return now; });
    run(Accounts::put(cred("omar", "pw1")));
    // A second between the puts gives each entry a last use of its own, so the expected order
    // never rests on a tie.
    advanceClock(1000);
    run(Accounts::put(cred("lina", "pw2")));
    EXPECT_EQ(accounts().first().userName, "lina");
    advanceClock(1000);
    // Same clinic, the user name in another case: the same account, moved to the front.
    run(Accounts::put(cred("OMAR", "pw3")));
    const QList<SavedCred> all = accounts();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].userName, "OMAR");
    EXPECT_EQ(all[0].password, "pw3");
    // The put stamps the time of use from the clock: 09:00 plus two advances of one second, so
    // 09:00:02.
    EXPECT_EQ(all[0].lastUsed, now.toMSecsSinceEpoch());
}

TEST_F(CredsTest, PutKeepsTheRememberedNameAndCountUnlessGiven) {
    SavedCred first = cred("omar", "pw");
    first.name = "Dr Omar";
    first.pending = 4;
    run(Accounts::put(first));
    run(Accounts::put(cred("omar", "pw")));  // blank name, no pending count
    EXPECT_EQ(accounts().first().name, "Dr Omar");
    EXPECT_EQ(accounts().first().pending, 4);
    // `note` with 0 sets 0; a blank name changes nothing; the name is trimmed; last use stays.
    const qint64 used = accounts().first().lastUsed;
    // The scope is matched without regard to case, and a 0 passed here is a real value. This
    // differs from put, where a credential without a count leaves the 4 in place.
    run(Accounts::note("CLINIC-A:OMAR", QString("  "), 0));
    EXPECT_EQ(accounts().first().pending, 0);
    EXPECT_EQ(accounts().first().name, "Dr Omar");
    run(Accounts::note("clinic-a:omar", QString("  Omar H  ")));
    EXPECT_EQ(accounts().first().name, "Omar H");
    EXPECT_EQ(accounts().first().lastUsed, used);
    // A note only changes an account that is already remembered. An unknown scope adds nothing,
    // even with a name and a count.
    run(Accounts::note("clinic-a:nobody", QString("X"), 9));
    EXPECT_EQ(accounts().size(), 1);
}

TEST_F(CredsTest, RemoveForgetsEveryEntryOfTheScope) {
    run(Accounts::put(cred("omar", "pw")));
    run(Accounts::put(cred("lina", "pw")));
    run(Accounts::remove("Clinic-A:Omar"));
    const QList<SavedCred> all = accounts();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].userName, "lina");
}

TEST_F(CredsTest, MigrateRemembersTheCurrentCredentialOfAnOlderInstallation) {
    // The secret is written directly because Creds::save would also fill the account list, and
    // migrate would then have nothing to do.
    run(Secrets::set("nuv-cred", QString::fromStdString(cred("omar", "pw").toJson().dump())));
    run(Accounts::migrate());
    ASSERT_EQ(accounts().size(), 1);
    run(Accounts::put(cred("lina", "pw")));
    run(Accounts::migrate());  // a list exists: nothing is added
    EXPECT_EQ(accounts().size(), 2);
}

TEST_F(CredsTest, AnUnreadableEntryIsSkippedLoggedAndKeptAsideBeforeTheListIsRewritten) {
    // The good entry stands behind the bad one in the list, so reading that stopped at the first
    // failure would lose it.
    const std::string good = cred("omar", "pw-omar").toJson().dump();
    storeAccounts(
        QString::fromStdString(R"([{"Slug": "clinic-a", "UserName": "zed", "Pending": "3"}, )" + good + "]"));
    const QList<SavedCred> all = accounts();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].userName, "omar");
    // The log is read only after its pending writes are finished; otherwise the expected entry
    // could still be on its way.
    Crash::waitForWrites();
    const QStringList crash = run(Crash::tail());
    EXPECT_TRUE(crash.join("\n").contains("Accounts.Read"));
    EXPECT_FALSE(crash.join("\n").contains("pw-omar"));
    // Reading alone sets nothing aside. The copy is made by the put below, whose rewriting would
    // otherwise drop the unreadable entry for good.
    EXPECT_TRUE(asideFiles().isEmpty());

    run(Accounts::put(cred("lina", "pw-lina")));
    EXPECT_EQ(accounts().size(), 2);
    ASSERT_EQ(asideFiles().size(), 1);
}

TEST_F(CredsTest, AListThatIsNoArrayOrCannotBeUnprotectedIsMovedAsideNotOverwritten) {
    for (const bool damagedFile : {false, true}) {
        SCOPED_TRACE(damagedFile);
        // Both rounds share one data folder. Without this the copy from the first round would
        // still be there and the second would count two.
        for (const QString& f : asideFiles())
            QFile::remove(QFileInfo(Secrets::pathOf("nuv-accounts")).dir().filePath(f));
        storeAccounts(R"({"not": "a list"})");
        // The second round replaces the protected file itself, so the failure comes before any
        // JSON is read. The file is closed at the end of this block, which writes the bytes out
        // before accounts() looks at them.
        if (damagedFile) {
            QFile file(Secrets::pathOf("nuv-accounts"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("garbage that no key unprotects");
        }
        EXPECT_TRUE(accounts().isEmpty());
        run(Accounts::put(cred("omar", "pw")));
        EXPECT_EQ(accounts().size(), 1);
        EXPECT_EQ(asideFiles().size(), 1);
        run(Secrets::remove("nuv-accounts"));
    }
}

TEST_F(CredsTest, HooksGiveTheSyncOnlyABoundCredential) {
    Creds::installHooks();
    run(Creds::save(cred("Omar", "pw-omar")));
    // The session is set by hand, without a sign-in. Its scope is in lower case while the saved
    // user name is "Omar", so relogin must match the two without regard to case.
    AppSession::setSnapshot(Js(OJson::parse(R"({"ok": true, "user": {"userName": "omar"}})")));
    AppSession::setScope("clinic-a:omar");
    EXPECT_TRUE(run(SyncService::relogin()));
    const int logins = server.logins();
    // Another address now: the saved password is not sent there.
    run(ApiClient::setLocalUrl("http://127.0.0.1:1"));
    EXPECT_FALSE(run(SyncService::relogin()));
    // An unchanged login count shows that the refusal came before any request to the test server,
    // not from its answer.
    EXPECT_EQ(server.logins(), logins);
}
