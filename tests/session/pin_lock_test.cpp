// The PIN lock: the rule, the stored record, the counters inside the protected record, the password
// fallback, clearing, migration of older records and the lock after a minute in the background.
#include <gtest/gtest.h>

#include <vector>

#include "data/local/secrets.h"
#include "pbkdf2.h"
#include "session/session_fixture.h"

using testing_support::run;

// Exercises PinLock on the secret stored for each account, a JSON record with the salt, the hash,
// the round count and the counters of wrong PINs and wrong passwords. SetUp saves omar's
// credential, which makes him the account meant by calls that name none. A case sets a PIN, tries
// PINs or passwords and checks the answers, the counters and the raw record. The helpers go past
// PinLock to the secret store to read or plant such records, and move the clock instead of
// waiting. The unlocked flag is static, so cases that test it set it first.
class PinLockTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        omar = cred("omar", "pw-omar");
        run(Creds::save(omar));
    }
    OJson record(const SavedCred& who) {
        const auto text = run(Secrets::get("nuv-pin-" + PinLock::_id(who.scope())));
        // A missing record gives a null value, not an empty object.
        return text ? OJson::parse(text->toStdString()) : OJson();
    }
    // Replaces the whole record, so a test that changes one field starts from record() to keep the
    // salt and hash valid.
    void storeRecord(const SavedCred& who, const OJson& r) {
        run(Secrets::set("nuv-pin-" + PinLock::_id(who.scope()), QString::fromStdString(r.dump())));
    }
    // A record written with a chosen round count.
    OJson recordFor(const QString& pin, int iter, int derivedWith) {
        const QByteArray salt("0123456789abcdef");
        OJson r = OJson::object();
        r["Salt"] = salt.toBase64().toStdString();
        // The hash uses `derivedWith` while the record states `iter`, so a test can make the two
        // disagree.
        r["Hash"] = platform::Pbkdf2::sha256(pin.toUtf8(), salt, derivedWith).toBase64().toStdString();
        r["Iter"] = iter;
        return r;
    }
    // Notes the background time at a fixed moment and then puts the clock `seconds` later. The
    // lambdas capture by value because the clock keeps calling them after this returns.
    void hideFor(qint64 seconds) {
        const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        Clock::setSource([t0] { return t0; });
        PinLock::wentToBackground();
        Clock::setSource([t0, seconds] { return t0.addSecs(seconds); });
    }
    SavedCred omar;
};

TEST_F(PinLockTest, TheRuleAcceptsFourToSixAsciiDigitsOnly) {
    // The Arabic-Indic digits are digits in Unicode but not in ASCII. "1234\n" is there because a
    // pattern ending in $ can accept a trailing newline.
    const QList<std::pair<QString, bool>> cases{
        {"1234", true},     {"12345", true},   {"123456", true}, {"123", false},
        {"1234567", false}, {"12a4", false},   {"12 4", false},  {QStringLiteral("١٢٣٤"), false},
        {"", false},        {"1234\n", false},
    };
    for (const auto& [pin, ok] : cases) EXPECT_EQ(PinLock::valid(pin), ok) << pin.toStdString();
}

TEST_F(PinLockTest, SetStoresASaltedKeyEqualToTheSystemDerivation) {
    EXPECT_FALSE(run(PinLock::hasPin()));
    run(PinLock::set("1234"));
    EXPECT_TRUE(run(PinLock::hasPin()));
    EXPECT_TRUE(PinLock::unlocked());
    const OJson r = record(omar);
    QStringList keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys << QString::fromStdString(it.key());
    // The exact list also shows that a new record carries no counters.
    EXPECT_EQ(keys, QStringList({"Salt", "Hash", "Iter"}));
    EXPECT_EQ(r["Iter"], 100000);
    const QByteArray salt = QByteArray::fromBase64(QByteArray::fromStdString(r["Salt"].get<std::string>()));
    const QByteArray hash = QByteArray::fromBase64(QByteArray::fromStdString(r["Hash"].get<std::string>()));
    ASSERT_EQ(salt.size(), 16);
    EXPECT_EQ(hash, platform::Pbkdf2::sha256("1234", salt, 100000));
    EXPECT_EQ(hash, PinLock::pbkdf2Fast("1234", salt, 100000));
    // Setting the same PIN again draws a new salt, so the hash changes too and equal PINs do not
    // show as equal records.
    run(PinLock::set("1234"));
    EXPECT_NE(record(omar)["Salt"], r["Salt"]);
    EXPECT_NE(record(omar)["Hash"], r["Hash"]);
}

TEST_F(PinLockTest, SetRefusesABadPinAndAMissingAccount) {
    try {
        run(PinLock::set("12a4"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "PIN must be 4 to 6 digits");
    }
    run(Creds::clear());
    try {
        run(PinLock::set("1234"));
        FAIL();
    } catch (const std::logic_error& e) {
        // std::invalid_argument is itself a std::logic_error, so this handler would also catch a
        // refused PIN; the text tells the two apart.
        EXPECT_STREQ(e.what(), "no account for the PIN");
    }
    // Neither refused call left a record. The account is named because no credential is saved any
    // more.
    EXPECT_FALSE(run(PinLock::hasPin(omar)));
}

TEST_F(PinLockTest, VerifyWithTheSystemPathAndWithTheBuiltInOne) {
    for (const bool system : {true, false}) {
        SCOPED_TRACE(system);
        PinLock::setSystemDerivation(system);
        run(PinLock::set("135790"));
        // set() leaves the lock open, so it is closed here to make the effect of verify() visible.
        PinLock::setUnlocked(false);
        EXPECT_FALSE(run(PinLock::verify("135799")));
        EXPECT_FALSE(PinLock::unlocked());
        EXPECT_TRUE(run(PinLock::verify("135790")));
        EXPECT_TRUE(PinLock::unlocked());
    }
}

TEST_F(PinLockTest, RecordsKeepTheirRoundCountAndBadCountsMeanTheDefault) {
    // Counts of 0 and -5 are unusable and fall back to 100000, which matches the hash. In the last
    // case the stated 1000 is honoured, so the key differs from one made with 100000 rounds and
    // the right PIN fails.
    const QList<std::tuple<int, int, bool>> cases{
        {1000, 1000, true},
        {0, 100000, true},
        {-5, 100000, true},
        {1000, 100000, false},
    };
    for (const auto& [iter, derivedWith, ok] : cases) {
        SCOPED_TRACE(iter);
        storeRecord(omar, recordFor("4321", iter, derivedWith));
        EXPECT_EQ(run(PinLock::verify("4321")), ok);
    }
}

TEST_F(PinLockTest, FiveWrongPinsAskThePasswordAndTheCountLivesInTheProtectedRecord) {
    run(PinLock::set("1234"));
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(run(PinLock::verify("9999")));
    EXPECT_EQ(run(PinLock::fails()), 4);
    EXPECT_FALSE(run(PinLock::needsPassword()));
    EXPECT_EQ(record(omar)["Fails"], 4);
    // Deleting preferences resets nothing.
    Prefs* prefs = run(Prefs::instance());
    // The counter is read from the record, so removing the preference with this name leaves the
    // count at 4.
    run(prefs->remove("nuv-pin-fails-" + PinLock::_id(omar.scope())));
    EXPECT_EQ(run(PinLock::fails()), 4);
    EXPECT_FALSE(run(PinLock::verify("123")));  // breaks the rule: counted too
    EXPECT_TRUE(run(PinLock::needsPassword()));
    // Past the limit even the right PIN opens nothing.
    EXPECT_FALSE(run(PinLock::verify("1234")));
    // The refused try is not counted, so the number stays at the limit.
    EXPECT_EQ(run(PinLock::fails()), 5);
    EXPECT_FALSE(run(PinLock::checkPassword("wrong")));
    // Wrong passwords have a counter of their own and leave the PIN count alone.
    EXPECT_EQ(run(PinLock::fails()), 5);
    EXPECT_TRUE(run(PinLock::checkPassword("pw-omar")));
    EXPECT_EQ(run(PinLock::fails()), 0);
    // The right password removes the field instead of writing 0, and the PIN works again.
    EXPECT_FALSE(record(omar).contains("Fails"));
    EXPECT_TRUE(run(PinLock::verify("1234")));
}

TEST_F(PinLockTest, EachPasswordTryPastTheFifthWaitsLongerAndTheRightOneAlwaysOpensAfterItsWait) {
    run(PinLock::set("1234"));
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Captured by reference, so assigning to `now` moves the clock.
    Clock::setSource([&now] { return now; });
    // The first four wrong passwords cost no wait; the fifth is made in the first pass of the next
    // loop.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(run(PinLock::checkPassword("guess")));
        EXPECT_EQ(run(PinLock::passwordWait()), 0) << i;
    }
    // The wait after each wrong try from the fifth on, and what a try during it does.
    for (const int wait : {30, 60, 120, 240, 300, 300}) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(run(PinLock::checkPassword("guess")));
        EXPECT_EQ(run(PinLock::passwordWait()), wait);
        const OJson counted = record(omar);
        now = now.addSecs(wait - 1);
        EXPECT_EQ(run(PinLock::passwordWait()), 1);
        // Even the right password waits, and a try during the wait is not counted.
        EXPECT_FALSE(run(PinLock::checkPassword("pw-omar")));
        EXPECT_FALSE(run(PinLock::checkPassword("guess")));
        // Comparing the whole record shows that neither the count nor the time stamp moved, so
        // tries made during a wait do not extend it.
        EXPECT_EQ(record(omar), counted);
        now = now.addSecs(1);
        EXPECT_EQ(run(PinLock::passwordWait()), 0);
    }
    EXPECT_TRUE(run(PinLock::checkPassword("pw-omar")));
    EXPECT_FALSE(record(omar).contains("PassFails"));
    EXPECT_FALSE(record(omar).contains("PassAt"));
    // Success removed both fields, so this wrong try is the first of a new count and brings no
    // wait.
    EXPECT_FALSE(run(PinLock::checkPassword("guess")));
    EXPECT_EQ(run(PinLock::passwordWait()), 0);
}

TEST_F(PinLockTest, TheWaitsDoubleFromThirtySecondsToFiveMinutes) {
    // From the fifth wrong try the wait is 30 seconds doubled for each further one, up to 300: the
    // eighth gives 240, and the ninth would give 480 and is cut to 300. The largest int checks
    // that the doubling does not overflow.
    const QList<std::pair<int, int>> cases{{0, 0},    {4, 0},      {5, 30},          {6, 60},
                                           {7, 120},  {8, 240},    {9, 300},         {10, 300},
                                           {40, 300}, {1000, 300}, {2147483647, 300}};
    for (const auto& [wrong, wait] : cases) EXPECT_EQ(PinLock::passwordWaitAfter(wrong), wait) << wrong;
}

TEST_F(PinLockTest, AClockSetBackNeverLengthensAPasswordWait) {
    run(PinLock::set("1234"));
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    Clock::setSource([&now] { return now; });
    for (int i = 0; i < 5; ++i) run(PinLock::checkPassword("guess"));
    now = now.addDays(-30);
    // The stamp now lies 30 days ahead of the clock. Counting from it as it stands would lock the
    // account for a month, so what is left is capped at the full wait.
    EXPECT_EQ(run(PinLock::passwordWait()), 30);
    // A stamp from far in the future or past the range of the clock means no more than the wait.
    for (const OJson& at : {OJson(1e300), OJson(-1e300), OJson("soon"), OJson(9223372036854775807LL)}) {
        OJson r = record(omar);
        r["PassAt"] = at;
        storeRecord(omar, r);
        EXPECT_LE(run(PinLock::passwordWait()), 30) << at.dump();
    }
}

TEST_F(PinLockTest, PasswordsTriedAtOnceAreEachCounted) {
    run(PinLock::set("1234"));
    std::vector<QCoro::Task<bool>> tries;
    // All eleven tasks are started before one is awaited, so they compete for the same record.
    for (int i = 0; i < 11; ++i) tries.push_back(PinLock::checkPassword("guess", omar));
    for (QCoro::Task<bool>& each : tries) EXPECT_FALSE(run(std::move(each)));
    // The tries take turns: the fifth starts the wait and the other six fall into it uncounted.
    // Had they all read the count at the start, it would end lower.
    EXPECT_EQ(record(omar)["PassFails"], 5);
    EXPECT_EQ(run(PinLock::passwordWait()), 30);
}

TEST_F(PinLockTest, PinsTriedAtOnceAreEachCountedBeforeTheRightOne) {
    run(PinLock::set("1234"));
    std::vector<QCoro::Task<bool>> tries;
    for (int i = 0; i < 11; ++i) tries.push_back(PinLock::verify("9999", omar));
    // The right PIN is started last, behind enough wrong ones to reach the limit, so it must be
    // refused. Judged by the count at the start it would open the lock.
    tries.push_back(PinLock::verify("1234", omar));
    QList<bool> answers;
    for (QCoro::Task<bool>& each : tries) answers.append(run(std::move(each)));
    EXPECT_EQ(answers.count(true), 0);
    EXPECT_EQ(run(PinLock::fails()), PinLock::maxFails);
    EXPECT_TRUE(run(PinLock::needsPassword()));
}

TEST_F(PinLockTest, CountsOutsideTheRangeOfAnIntReadAsNone) {
    run(PinLock::set("1234"));
    // Converting 1e300 to an int is undefined in C++, and 4294967296 is 2 to the power 32, one
    // past what 32 bits hold. Such values and negative ones read as 0.
    for (const OJson& count : {OJson(1e300), OJson(-1e300), OJson(-3), OJson(4294967296LL)}) {
        OJson r = record(omar);
        r["Fails"] = count;
        storeRecord(omar, r);
        EXPECT_EQ(run(PinLock::fails()), 0) << count.dump();
        EXPECT_FALSE(run(PinLock::needsPassword())) << count.dump();
    }
}

TEST_F(PinLockTest, ACorrectPinResetsTheCountAndNoAccountOrRecordCountsNothing) {
    run(PinLock::set("1234"));
    EXPECT_FALSE(run(PinLock::verify("1111")));
    EXPECT_TRUE(run(PinLock::verify("1234")));
    EXPECT_EQ(run(PinLock::fails()), 0);
    const SavedCred lina = cred("lina", "pw-lina");
    // Without a record there is nothing to compare with, so the try is refused and no count
    // begins.
    EXPECT_FALSE(run(PinLock::verify("1234", lina)));
    EXPECT_EQ(run(PinLock::fails(lina)), 0);
    // A record that does not parse is treated like a missing one and does not throw.
    run(Secrets::set("nuv-pin-" + PinLock::_id(lina.scope()), "{broken"));
    EXPECT_FALSE(run(PinLock::verify("1234", lina)));
    EXPECT_EQ(run(PinLock::fails(lina)), 0);
    EXPECT_FALSE(run(PinLock::checkPassword("", omar)));
}

TEST_F(PinLockTest, AccountsHaveTheirOwnRecordsAndCaseDoesNotSplitOne) {
    const SavedCred lina = cred("lina", "pw-lina");
    run(PinLock::set("1111", omar));
    run(PinLock::set("2222", lina));
    EXPECT_NE(PinLock::_id(omar.scope()), PinLock::_id(lina.scope()));
    EXPECT_EQ(PinLock::_id("Clinic-A:OMAR"), PinLock::_id("clinic-a:omar"));
    EXPECT_EQ(PinLock::_id("clinic-a:omar").size(), 16);
    // The password differs from omar's and the name is in capitals, yet his PIN opens: the record
    // is found by the scope alone, whatever its case.
    EXPECT_TRUE(run(PinLock::verify("1111", cred("OMAR", "pw"))));
    EXPECT_FALSE(run(PinLock::verify("1111", lina)));
    EXPECT_EQ(run(PinLock::fails(lina)), 1);
    EXPECT_EQ(run(PinLock::fails(omar)), 0);
}

TEST_F(PinLockTest, ClearDropsTheRecordAndTheFlag) {
    run(PinLock::set("1234"));
    // With no argument this acts on the saved account. It also closes the lock, which set() had
    // opened.
    run(PinLock::clear());
    EXPECT_FALSE(run(PinLock::hasPin()));
    EXPECT_FALSE(PinLock::unlocked());
    EXPECT_FALSE(run(PinLock::verify("1234")));
}

TEST_F(PinLockTest, MigrateMovesTheDeviceRecordToAnAccountWithoutOne) {
    // The older form is one record for the whole device under "nuv-pin", with its counter in the
    // preferences.
    const OJson legacy = recordFor("2468", 1000, 1000);
    Prefs* prefs = run(Prefs::instance());
    struct Case {
        const char* name;
        bool hasCred;
        bool hasOwn;
    };
    for (const Case& c :
         {Case{"no own PIN", true, false}, Case{"own PIN", true, true}, Case{"no account", false, false}}) {
        SCOPED_TRACE(c.name);
        // Named explicitly, because the saved credential changes from case to case and the
        // previous case may have left a record.
        run(PinLock::clear(omar));
        if (c.hasCred)
            run(Creds::save(omar));
        else
            run(Creds::clear());
        if (c.hasOwn) run(PinLock::set("1357", omar));
        run(Secrets::set("nuv-pin", QString::fromStdString(legacy.dump())));
        run(prefs->setString("nuv-pin-fails", "2"));
        run(PinLock::migrate());
        // The device record and its counter go in each case, even where no account can take them
        // over.
        EXPECT_FALSE(run(Secrets::get("nuv-pin")));
        EXPECT_FALSE(prefs->contains("nuv-pin-fails"));
        if (!c.hasCred) {
            EXPECT_FALSE(run(PinLock::hasPin(omar)));
        } else if (c.hasOwn) {
            // An account's own PIN wins, and the device record is dropped without replacing it.
            EXPECT_TRUE(run(PinLock::verify("1357", omar)));
        } else {
            // The text "2" from the preferences has become the record's count. It is read before
            // verify(), since the right PIN resets it.
            EXPECT_EQ(run(PinLock::fails(omar)), 2);
            EXPECT_TRUE(run(PinLock::verify("2468", omar)));
        }
    }
}

TEST_F(PinLockTest, MigrateFoldsAPreferenceCounterIntoTheRecordOnce) {
    run(PinLock::set("1234"));
    Prefs* prefs = run(Prefs::instance());
    const QString pref = "nuv-pin-fails-" + PinLock::_id(omar.scope());
    run(prefs->setString(pref, "3"));
    run(PinLock::migrate());
    EXPECT_FALSE(prefs->contains(pref));
    EXPECT_EQ(run(PinLock::fails()), 3);
    // The preference is gone after the first run, so the second adds nothing and the count stays
    // at 3 instead of reaching 6.
    run(PinLock::migrate());
    EXPECT_EQ(run(PinLock::fails()), 3);
}

TEST_F(PinLockTest, TheLockReturnsAfterAMinuteHiddenWhenItWasOpen) {
    // The limit is inclusive: 59 seconds keep the lock open and 60 close it. A lock that was
    // already closed reports nothing due, however long the app was hidden.
    const QList<std::tuple<qint64, bool, bool>> cases{
        // seconds hidden, unlocked before, locked after
        {59, true, false},
        {60, true, true},
        {3600, true, true},
        {3600, false, false},
    };
    for (const auto& [seconds, open, due] : cases) {
        SCOPED_TRACE(seconds);
        PinLock::setUnlocked(open);
        hideFor(seconds);
        EXPECT_EQ(PinLock::dueOnResume(), due);
        // A due lock is closed by dueOnResume() itself, so the caller need not clear the flag.
        EXPECT_EQ(PinLock::unlocked(), open && !due);
        EXPECT_FALSE(PinLock::dueOnResume());  // the background time is used once
    }
    PinLock::setUnlocked(true);
    EXPECT_FALSE(PinLock::dueOnResume());  // never hidden
}
