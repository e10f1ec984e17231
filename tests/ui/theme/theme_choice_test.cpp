/*
 * Checks how the chosen palette travels between the running theme, the device preference
 * "theme.device" and an owner's entry "ui.theme". A test seeds the preference, the in-memory store
 * or both, drives a ThemeChoice coroutine to its end with testing_support::run, and reads all
 * sides back. When the device and the owner disagree, loadDevice runs before loadUser, so the
 * owner's palette is seen to replace the device's.
 */
#include <gtest/gtest.h>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "support/async.h"
#include "ui/theme/theme_choice.h"

namespace {

// An owner's key-value entries held in memory.
class MemoryStore : public ThemeUserStore {
  public:
    // Empty unless a test sets it, which is how the tests express that there is no owner.
    QString ownerScope;
    QMap<QString, OJson> entries;
    QString owner() const override { return ownerScope; }
    // A missing key yields a null OJson and adds no entry, so reading cannot disturb the checks on
    // what was stored.
    QCoro::Task<OJson> getJson(QString key) override { co_return entries.value(key, OJson()); }
    QCoro::Task<> setJson(QString key, OJson value) override {
        entries[key] = value;
        co_return;
    }
};

std::optional<QString> devicePref() {
    Prefs* p = testing_support::run(Prefs::instance());
    return p->getString(QStringLiteral("theme.device"));
}

// No value removes the key altogether, so "nothing stored" differs from an empty text.
void setDevicePref(const std::optional<QString>& id) {
    Prefs* p = testing_support::run(Prefs::instance());
    if (id)
        testing_support::run(p->setString(QStringLiteral("theme.device"), *id));
    else
        testing_support::run(p->remove(QStringLiteral("theme.device")));
}

class ThemeChoices : public ::testing::Test {
  protected:
    // The test framework makes a new fixture for each test, so every test starts with an empty
    // store.
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // ThemeChoice, the current palette and the preferences outlive the fixture, so all three are
    // put back here.
    void TearDown() override {
        ThemeChoice::setUserStore(nullptr);
        NuvTheme::use(NuvTheme::appDefault());
        setDevicePref(std::nullopt);
    }
};

}  // namespace

TEST_F(ThemeChoices, LoadDeviceAppliesTheStoredPalette) {
    struct Case {
        std::optional<QString> stored;
        const char* applied;
    };
    // Ids are matched exactly: "Plum" with a capital is as unknown as "mauve", and both fall back
    // to teal, as does a missing value.
    for (const Case& c : {Case{"plum", "plum"}, Case{"night", "night"}, Case{std::nullopt, "teal"},
                          Case{"Plum", "teal"}, Case{"mauve", "teal"}}) {
        setDevicePref(c.stored);
        testing_support::run(ThemeChoice::loadDevice());
        EXPECT_EQ(NuvTheme::current().id, c.applied);
        // The fallback does not rewrite the preference: after "mauve" the palette is teal while
        // deviceId() still reports "mauve".
        EXPECT_EQ(ThemeChoice::deviceId(), c.stored);
    }
}

TEST_F(ThemeChoices, ChooseAppliesAtOnceAndStoresForDeviceAndOwner) {
    ThemeChoice::setUserStore(store);
    store->ownerScope = QStringLiteral("clinic:sam");
    testing_support::run(ThemeChoice::choose(NuvTheme::byId(QStringLiteral("sand"))));
    EXPECT_EQ(NuvTheme::current().id, "sand");
    EXPECT_EQ(devicePref(), QStringLiteral("sand"));
    EXPECT_EQ(ThemeChoice::deviceId(), QStringLiteral("sand"));
    ASSERT_TRUE(store->entries.contains(QStringLiteral("ui.theme")));
    EXPECT_EQ(store->entries.value(QStringLiteral("ui.theme")).dump(), R"({"id":"sand"})");
}

TEST_F(ThemeChoices, ChooseWithoutAnOwnerStoresOnlyForTheDevice) {
    ThemeChoice::setUserStore(store);
    testing_support::run(ThemeChoice::choose(NuvTheme::byId(QStringLiteral("blue"))));
    EXPECT_TRUE(store->entries.isEmpty());
    EXPECT_EQ(devicePref(), QStringLiteral("blue"));
    ThemeChoice::setUserStore(nullptr);
    // A different palette from the one above, so the "blue" already stored cannot satisfy the
    // check.
    testing_support::run(ThemeChoice::choose(NuvTheme::byId(QStringLiteral("navy"))));
    EXPECT_EQ(devicePref(), QStringLiteral("navy"));
}

TEST_F(ThemeChoices, LoadUserAppliesAndRemembersTheOwnersPalette) {
    ThemeChoice::setUserStore(store);
    store->ownerScope = QStringLiteral("clinic:sam");
    store->entries[QStringLiteral("ui.theme")] = OJson{{"id", "night"}};
    setDevicePref(QStringLiteral("plum"));
    testing_support::run(ThemeChoice::loadDevice());
    testing_support::run(ThemeChoice::loadUser());
    EXPECT_EQ(NuvTheme::current().id, "night");
    EXPECT_EQ(devicePref(), QStringLiteral("night"));
}

TEST_F(ThemeChoices, AUserWithoutAnEntryGetsTealAndTheDeviceFollows) {
    ThemeChoice::setUserStore(store);
    store->ownerScope = QStringLiteral("clinic:lee");
    // Each entry lacks a usable id in its own way: null, a bare string instead of an object, a
    // number as the id, and an object without an id.
    for (const OJson& entry : {OJson(), OJson("night"), OJson{{"id", 5}}, OJson{{"other", "night"}}}) {
        store->entries[QStringLiteral("ui.theme")] = entry;
        // Plum is put back on every round, so the teal expected below must come from this round's
        // loadUser.
        setDevicePref(QStringLiteral("plum"));
        testing_support::run(ThemeChoice::loadDevice());
        testing_support::run(ThemeChoice::loadUser());
        EXPECT_EQ(NuvTheme::current().id, "teal") << entry.dump();
        EXPECT_EQ(devicePref(), QStringLiteral("teal"));
    }
}

TEST_F(ThemeChoices, LoadUserWithoutAnOwnerDoesNothing) {
    ThemeChoice::setUserStore(store);
    // The entry is there to be found, so ending on plum shows that the empty owner stops it from
    // being used.
    store->entries[QStringLiteral("ui.theme")] = OJson{{"id", "night"}};
    setDevicePref(QStringLiteral("plum"));
    testing_support::run(ThemeChoice::loadDevice());
    testing_support::run(ThemeChoice::loadUser());
    EXPECT_EQ(NuvTheme::current().id, "plum");
    EXPECT_EQ(devicePref(), QStringLiteral("plum"));
}

TEST_F(ThemeChoices, NameIsTheLocalisedThemeKey) {
    // The key is built from the palette's id, so "night" is looked up as "theme.night".
    for (const NuvPalette* p : NuvTheme::all())
        EXPECT_EQ(ThemeChoice::name(*p), L::t(QStringLiteral("theme.") + p->id));
}
