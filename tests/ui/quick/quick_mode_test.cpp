/*
 * Checks how the quick mode setting is read, switched, saved and announced. The setting is one
 * JSON entry under ui.quick in the current owner's database; loading it fills QuickMode, the
 * short-text flag in L and a device flag in Prefs. The tests mostly write the row directly, run
 * load and compare the getters, or save and compare the stored JSON. QuickMode, L and AppSession
 * keep static state, so the fixture resets them around each test. A second load for the same owner
 * reads nothing, so a test that changes the row itself must reset QuickMode or change the owner
 * before the new text counts.
 */
#include "ui/quick/quick_mode.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/store_fixture.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Gives each test its own preferences directory and the same signed-in owner, so that no device
// flag or mode carries over from one test to the next.
class QuickModeTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Forgotten after the variable is changed, so that the next Prefs instance opens in the
        // temporary directory.
        Prefs::forget();
        QuickMode::_reset();
        L::setQuick(false);
        run(LocalStore::useOwner(QStringLiteral("clinic-a:omar")));
    }
    void TearDown() override {
        QuickMode::_reset();
        L::setQuick(false);
        AppSession::clear();
        StoreTest::TearDown();
        Prefs::forget();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    // Writes past QuickMode, so text that is not valid JSON can be stored and the loaded state
    // does not notice. The row names no owner: it lands in the database of whichever owner is in
    // use. REPLACE lets a test store twice.
    static void store(const char* text) {
        auto db = run(LocalStore::db());
        run(db->exec(
            QStringLiteral("INSERT OR REPLACE INTO KvRow (Key, Json, UpdatedAt) VALUES (?, ?, ?)"),
            {QStringLiteral("ui.quick"), QString::fromUtf8(text), QStringLiteral("2026-01-01T00:00:00")}));
    }
    // The dump is compact and keeps the key order, so the expected strings must match in order
    // too: on, print, pay, v.
    static std::string stored() {
        const std::optional<OJson> entry = run(LocalStore::getJson(QStringLiteral("ui.quick")));
        return entry ? entry->dump() : std::string("none");
    }
    static std::optional<bool> devicePref() {
        return run(Prefs::instance())->getBool(QStringLiteral("mode.device"));
    }

    QTemporaryDir config;
    // Read when the fixture is constructed, before SetUp points the variable elsewhere.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
};

}  // namespace

TEST_F(QuickModeTest, StoredEntriesReadAsTheirExactValues) {
    struct Case {
        const char* entry;  // null: no entry at all
        bool on, print, pay, note;
    };
    // Only a JSON true turns on or pay on, and only a JSON false turns print off, so 0 and null
    // leave print at its default of true. The note is pending when the mode is on and v is not the
    // number 17: 16 and "17" leave it pending, 17.0 does not.
    const Case cases[] = {
        {nullptr, false, true, false, false},
        {"not json {", false, true, false, false},
        {"[true]", false, true, false, false},
        {"true", false, true, false, false},
        {R"({"on": true})", true, true, false, true},
        {R"({"on": false})", false, true, false, false},
        {R"({"on": 1})", false, true, false, false},
        {R"({"on": "true"})", false, true, false, false},
        {R"({"on": true, "print": null})", true, true, false, true},
        {R"({"on": true, "print": false, "pay": true, "v": 17})", true, false, true, false},
        {R"({"on": true, "print": 0, "pay": "true", "v": 17})", true, true, false, false},
        {R"({"on": true, "v": 16})", true, true, false, true},
        {R"({"on": true, "v": "17"})", true, true, false, true},
        {R"({"on": true, "v": 17.0})", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : "no entry");
        // Without the reset the owner would count as loaded after the first case, and the later
        // entries would not be read.
        QuickMode::_reset();
        auto db = run(LocalStore::db());
        // Removes the row of the case before, which the case without an entry would otherwise
        // read.
        run(db->exec(QStringLiteral("DELETE FROM KvRow WHERE Key = 'ui.quick'")));
        if (c.entry) store(c.entry);
        EXPECT_FALSE(QuickMode::ready());
        run(QuickMode::load());
        EXPECT_TRUE(QuickMode::ready());
        EXPECT_EQ(QuickMode::on(), c.on);
        EXPECT_EQ(QuickMode::print(), c.print);
        EXPECT_EQ(QuickMode::pay(), c.pay);
        EXPECT_EQ(QuickMode::wasQuick(), c.note);
        EXPECT_EQ(L::quick(), c.on);
        // The label names the mode the switch leads to, not the current one.
        EXPECT_EQ(QuickMode::switchLabel(), L::t(c.on ? "qk.toFull" : "qk.toQuick"));
    }
}

TEST_F(QuickModeTest, DismissingThePendingNoteMarksTheEntryForGood) {
    store(R"({"on": true})");
    run(QuickMode::load());
    ASSERT_TRUE(QuickMode::wasQuick());
    const int before = QuickMode::changed().value();
    run(QuickMode::noteSeen());
    EXPECT_FALSE(QuickMode::wasQuick());
    EXPECT_EQ(QuickMode::changed().value(), before + 1);
    // The save writes the whole entry: print and pay, absent before, appear with their defaults,
    // and v 17 marks the note as seen.
    EXPECT_EQ(stored(), R"({"on":true,"print":true,"pay":false,"v":17})");
    // Nothing more to dismiss: no save, no raise.
    run(QuickMode::noteSeen());
    EXPECT_EQ(QuickMode::changed().value(), before + 1);
    // Forces a real read, to show that the dismissal was stored and not just remembered.
    QuickMode::_reset();
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::on());
    EXPECT_FALSE(QuickMode::wasQuick());
}

TEST_F(QuickModeTest, AnEntryStoredOffGetsTheMarkAtTheNextSave) {
    store(R"({"on": false})");
    run(QuickMode::load());
    EXPECT_FALSE(QuickMode::wasQuick());
    const int before = QuickMode::changed().value();
    // nullopt leaves that chip alone, so the second call sets pay and keeps the print value saved
    // by the first.
    run(QuickMode::setChips(false, std::nullopt));
    // No note is pending for an entry that was off, so even a chip change writes v 17.
    EXPECT_EQ(stored(), R"({"on":false,"print":false,"pay":false,"v":17})");
    run(QuickMode::setChips(std::nullopt, true));
    EXPECT_EQ(stored(), R"({"on":false,"print":false,"pay":true,"v":17})");
    EXPECT_FALSE(QuickMode::print());
    EXPECT_TRUE(QuickMode::pay());
    EXPECT_EQ(QuickMode::changed().value(), before) << "the chips do not rebuild the main page";
}

TEST_F(QuickModeTest, APendingNoteShowsAgainWhenTheModeComesBackOn) {
    store(R"({"on": true})");
    run(QuickMode::load());
    run(QuickMode::set(false));
    EXPECT_FALSE(QuickMode::on());
    EXPECT_FALSE(QuickMode::wasQuick());
    // While the note is pending, a save leaves v out. That absence is what brings the note back
    // when the mode is on again.
    EXPECT_EQ(stored(), R"({"on":false,"print":true,"pay":false})") << "the pending note survives the save";
    run(QuickMode::set(true));
    EXPECT_TRUE(QuickMode::wasQuick());
    EXPECT_TRUE(L::quick());
}

TEST_F(QuickModeTest, EveryLoadSwitchAndDismissalRaisesTheCounterOnce) {
    store(R"({"on": true})");
    const int start = QuickMode::changed().value();
    int heard = 0;
    QObject::connect(&QuickMode::changed(), &Notifier::changed, &QuickMode::changed(), [&heard] { ++heard; });
    run(QuickMode::load());
    run(QuickMode::load());  // same owner: nothing read, nothing raised
    run(QuickMode::set(false));
    run(QuickMode::set(true));
    run(QuickMode::noteSeen());
    // One raise each for the first load, the two switches and the dismissal; the second load adds
    // none.
    EXPECT_EQ(QuickMode::changed().value(), start + 4);
    EXPECT_EQ(heard, 4);
    // The lambda refers to a local of this test, so it must be disconnected before the test
    // returns.
    QObject::disconnect(&QuickMode::changed(), nullptr, &QuickMode::changed(), nullptr);
}

TEST_F(QuickModeTest, ASecondLoadReadsNothingUntilTheOwnerChanges) {
    store(R"({"on": true, "v": 17})");
    run(QuickMode::load());
    // Changes the row behind the loaded state; the new value shows up only when omar is loaded
    // again at the end.
    store(R"({"on": false, "v": 17})");
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::on()) << "the same owner's entry is not read again";

    run(LocalStore::useOwner(QStringLiteral("clinic-a:lina")));
    // Readiness depends on the owner that was loaded, so changing the owner is enough to lose it,
    // without a reset.
    EXPECT_FALSE(QuickMode::ready());
    EXPECT_FALSE(QuickMode::on());
    EXPECT_TRUE(L::quick()) << "the short texts keep the last flag until the new owner's entry is read";
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::ready());
    EXPECT_FALSE(QuickMode::on());
    EXPECT_FALSE(L::quick());

    run(LocalStore::useOwner(QStringLiteral("clinic-a:omar")));
    // Only the last loaded owner is remembered, so coming back to omar reads the row again and
    // finds the false stored above.
    run(QuickMode::load());
    EXPECT_FALSE(QuickMode::on()) << "omar's entry as it is now";
}

TEST_F(QuickModeTest, TheDemoDatabaseIsAnOwnerOfItsOwn) {
    store(R"({"on": false, "v": 17})");
    run(QuickMode::load());
    run(LocalStore::useDemo(true));
    EXPECT_FALSE(QuickMode::ready());
    // The seed goes to the demo database, so omar's own entry, stored as off, does not stop it.
    run(QuickMode::seed());
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::on());
    EXPECT_FALSE(QuickMode::wasQuick());
    run(LocalStore::useDemo(false));
    EXPECT_FALSE(QuickMode::ready());
}

TEST_F(QuickModeTest, SeedingWritesOnlyWhereNothingIsStored) {
    run(QuickMode::seed());
    // A seeded entry carries v 17 from the start, so it turns the mode on without a pending note.
    EXPECT_EQ(stored(), R"({"on":true,"print":true,"pay":false,"v":17})");
    store(R"({"on": false})");
    run(QuickMode::seed());
    // An existing entry stays exactly as it was: seeding adds neither the missing fields nor the
    // mark.
    EXPECT_EQ(stored(), R"({"on":false})");
}

TEST_F(QuickModeTest, SeedingAfterALoadIsReadByTheNextLoad) {
    run(QuickMode::load());
    EXPECT_FALSE(QuickMode::on());
    // The first load found no entry but still counts as done for this owner. Seeding has to undo
    // that, or the next load would skip the read and the mode would stay off.
    run(QuickMode::seed());
    run(QuickMode::load());
    EXPECT_TRUE(QuickMode::on());
}

TEST_F(QuickModeTest, TheDeviceFlagMirrorsTheLastLoadedOrSavedValue) {
    store(R"({"on": true, "v": 17})");
    run(QuickMode::load());
    // The device flag is written apart from the awaited load, so it may arrive a little later.
    ASSERT_TRUE(testing_support::waitUntil([] { return devicePref() == std::optional<bool>(true); }));
    run(QuickMode::set(false));
    ASSERT_TRUE(testing_support::waitUntil([] { return devicePref() == std::optional<bool>(false); }));

    // A new start before anyone's entry is read: the short texts follow the device flag.
    for (bool flag : {true, false}) {
        QuickMode::_reset();
        run(run(Prefs::instance())->setBool(QStringLiteral("mode.device"), flag));
        // Set to the opposite first, so the check cannot pass on a value that was already there.
        L::setQuick(!flag);
        run(QuickMode::loadDevice());
        EXPECT_EQ(L::quick(), flag);
    }
    // Once an entry is loaded, the device flag no longer decides.
    run(QuickMode::load());
    // The loaded entry is off and the device flag now says on; the texts must stay with the entry.
    run(run(Prefs::instance())->setBool(QStringLiteral("mode.device"), true));
    run(QuickMode::loadDevice());
    EXPECT_FALSE(L::quick());
}

TEST_F(QuickModeTest, WithoutTheDeviceFlagTheFullTextsApply) {
    // Starts from the short texts, so the check proves that a missing flag sets the full ones and
    // does not just leave them.
    L::setQuick(true);
    run(QuickMode::loadDevice());
    EXPECT_FALSE(L::quick());
}

TEST_F(QuickModeTest, OnlyATreatingDoctorWithMedicalAccessGetsQuickVisits) {
    struct Case {
        const char* access;
        const char* role;
        bool canTreat;
        bool quick;
    };
    // All three conditions must hold: full access, a role of doctor or none given, and canTreat.
    // The other rows break at least one of them.
    const Case cases[] = {
        {"full", "doctor", true, true}, {"full", "", true, true},         {"personal", "doctor", true, false},
        {"full", "staff", true, false}, {"full", "doctor", false, false}, {"personal", "staff", false, false},
    };
    store(R"({"on": true, "v": 17})");
    run(QuickMode::load());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.access) + "/" + c.role);
        MedEssentials med;
        med.access = c.access;
        med.role = c.role;
        med.canTreat = c.canTreat;
        AppSession::setMed(med);
        EXPECT_EQ(QuickMode::quickVisits(), c.quick);
    }
    run(QuickMode::set(false));
    MedEssentials doctor;
    doctor.canTreat = true;
    AppSession::setMed(doctor);
    EXPECT_FALSE(QuickMode::quickVisits()) << "full mode always opens the full editor";
}

TEST_F(QuickModeTest, AFailedSaveReachesTheCallerWithTheStateAlreadyChanged) {
    run(QuickMode::load());
    auto db = run(LocalStore::db());
    // Dropped after the load, which needs the table, so that just the saves fail.
    run(db->exec(QStringLiteral("DROP TABLE KvRow")));
    EXPECT_ANY_THROW(run(QuickMode::set(true)));
    // The value changes before the save is tried and is not rolled back, so after a failure the
    // mode in memory differs from what was stored.
    EXPECT_TRUE(QuickMode::on());
    EXPECT_ANY_THROW(run(QuickMode::setChips(false, std::nullopt)));
    EXPECT_FALSE(QuickMode::print());
}
