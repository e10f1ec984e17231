// The working-mode and theme pages driven by their controls.
#include "ui/pages/mode/mode_page.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "core/env/prefs.h"
#include "data/store_fixture.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/nuv_mode_card.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/nav/nav.h"
#include "ui/pages/mode/mode_card.h"
#include "ui/pages/mode/mode_note.h"
#include "ui/pages/mode/theme_page.h"
#include "ui/pages/page_shots.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_mode.h"
#include "ui/tap.h"
#include "ui/theme/theme_choice.h"

using testing_support::run;

namespace {

// Taps the cards of the mode and theme pages and checks three things together: the state in
// memory, the stored entry and what the screen shows. Each test starts from a reset QuickMode, and
// most of them write a "ui.quick" entry and load it before a page is opened, so the page draws a
// known mode. A choice is taken as finished when its toast appears. Mode, theme, language and
// settings directory are shared by the whole process, so they are set up before each test and put
// back after it.
class ModePages : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The variable has to point at the temporary directory before Prefs is used again, or the
        // test would work on the settings of whoever runs it.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        Prefs::forget();
        QuickMode::_reset();
        page_shots::useLanguage("en");
        run(LocalStore::useOwner("clinic-a:omar"));
        window.resize(460, 820);
        window.show();
    }
    void TearDown() override {
        // The page under test is replaced first, so that it is no longer the shown page while
        // mode, theme and language change below.
        window.replaceAll(new QWidget);
        QuickMode::_reset();
        L::setQuick(false);
        NuvTheme::use(NuvTheme::appDefault());
        page_shots::useLanguage("en");
        StoreTest::TearDown();
        Prefs::forget();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    // Writes the raw entry, then drops the mode held in memory and loads it again, so that
    // QuickMode reflects exactly the given JSON.
    static void stored(const char* entry) {
        run(LocalStore::setJson("ui.quick", OJson::parse(entry)));
        QuickMode::_reset();
        run(QuickMode::load());
    }
    // The stored text as it stands, so a comparison covers keys, order and values at once. An
    // entry must exist, since the result is dereferenced.
    static std::string entry() { return run(LocalStore::getJson("ui.quick"))->dump(); }
    ModePage* openModePage() {
        auto* page = new ModePage();
        window.replaceAll(page);
        return page;
    }
    static ModeCard* card(QWidget* page, const char* key) { return page->findChild<ModeCard*>(key); }
    // Taps the card's surface and waits for the switch to be stored and shown.
    void choose(QWidget* page, const char* key) {
        ModeCard* c = card(page, key);
        ASSERT_NE(c, nullptr) << key;
        tap(c->findChild<KitTap*>());
        // Any toast text ends the wait, so one left from an earlier choice would end it before
        // this one is done; a test that chooses twice removes the old bar in between.
        testing_support::waitUntil([this] { return toastText() != ""; }, 3000);
    }
    QString toastText() const {
        const auto* bar = window.window()->findChild<ToastBar*>("toast");
        // A null string compares equal to "", so a missing bar and an empty one both read as no
        // toast.
        return bar ? bar->text() : QString();
    }

    Nav window;
    QTemporaryDir config;
    // Filled in when the fixture is constructed, which is before SetUp overwrites the variable.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
};

}  // namespace

TEST_F(ModePages, APendingNoteShowsWithoutCloseAndEitherChoiceDismissesIt) {
    for (const char* key : {"modeFull", "modeTarvex"}) {
        SCOPED_TRACE(key);
        // Unlike the entries saved below, this one has no "v"; it loads with wasQuick true, the
        // state in which the page shows its note.
        stored(R"({"on": true})");
        ASSERT_TRUE(QuickMode::wasQuick());
        ModePage* page = openModePage();
        ASSERT_NE(page->findChild<ModeNote*>("modeNote"), nullptr);
        EXPECT_EQ(page->findChild<QWidget*>("modeNoteClose"), nullptr);
        EXPECT_TRUE(card(page, "modeTarvex")->selected());
        EXPECT_FALSE(card(page, "modeFull")->selected());
        // For "modeTarvex" this taps the card that is already selected. While the note is pending
        // that still counts as a choice: it clears wasQuick and writes the entry.
        choose(page, key);
        const bool quick = QString(key) == "modeTarvex";
        EXPECT_EQ(QuickMode::on(), quick);
        EXPECT_FALSE(QuickMode::wasQuick());
        EXPECT_EQ(page->findChild<ModeNote*>("modeNote"), nullptr) << "the page rebuilt without the note";
        EXPECT_EQ(card(page, "modeTarvex")->selected(), quick);
        EXPECT_EQ(card(page, "modeFull")->selected(), !quick);
        EXPECT_EQ(toastText(), L::t(quick ? "qk.mode" : "qk.full"));
        // Only "on" was stored before, so print, pay and v show that a whole entry was written.
        EXPECT_EQ(entry(), quick ? R"({"on":true,"print":true,"pay":false,"v":17})"
                                 : R"({"on":false,"print":true,"pay":false,"v":17})");
        window.window()->findChild<ToastBar*>("toast")->deleteLater();
        // Gone before the next choice shows its own toast (a plain processEvents leaves deferred deletes).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModePages, TappingTheChosenCardNamesTheModeAndChangesNothingElse) {
    stored(R"({"on": false, "v": 17})");
    ModePage* page = openModePage();
    // Read after the entry was loaded, so the same value later means that the tap announced no
    // change.
    const int before = QuickMode::changed().value();
    choose(page, "modeFull");
    EXPECT_EQ(toastText(), L::t("qk.full"));
    EXPECT_FALSE(QuickMode::on());
    EXPECT_EQ(QuickMode::changed().value(), before);
    // The entry is still without print and pay, which a save would have added, as the test above
    // shows.
    EXPECT_EQ(entry(), R"({"on":false,"v":17})") << "nothing was saved";
}

TEST_F(ModePages, TheNoteOffersCloseOnlyWithSomethingToRun) {
    int closed = 0;
    ModeNote withClose([&closed] { ++closed; });
    ModeNote without;
    auto* close = withClose.findChild<IconBtn*>("modeNoteClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(without.findChild<IconBtn*>("modeNoteClose"), nullptr);
    tap(close);
    EXPECT_EQ(closed, 1);
}

TEST_F(ModePages, TheModeCardsNameTheirModeAndMarkTheChosenOne) {
    for (bool quick : {true, false}) {
        for (bool selected : {true, false}) {
            // Kind and selection are independent, so all four pairs are built; the mark has to
            // follow the selection alone.
            ModeCard c(quick, selected, {});
            auto* kit = c.findChild<NuvModeCard*>();
            ASSERT_NE(kit, nullptr);
            EXPECT_EQ(kit->objectName(), quick ? "mode-quick" : "mode-full");
            EXPECT_EQ(kit->findChild<QWidget*>("mode-chosen") != nullptr, selected)
                << "only the chosen card is marked";
            const auto* title = kit->findChild<KitText*>("mode-title");
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), L::t(quick ? "qk.mode" : "qk.full"));
        }
    }
}

TEST_F(ModePages, ThemeChoicesApplyAndStoreAndPickForMeNamesThePalette) {
    auto* page = new ThemePage();
    window.replaceAll(page);
    QCoreApplication::processEvents();
    ASSERT_NE(page->grid(), nullptr);
    auto* plum = page->grid()->findChild<CoatCard*>("theme-plum");
    ASSERT_NE(plum, nullptr);
    tap(plum);
    ASSERT_TRUE(testing_support::waitUntil([] { return NuvTheme::current().id == "plum"; }));
    // The theme in use and the stored one are awaited separately, since the new theme may be
    // current before its id is written.
    EXPECT_TRUE(testing_support::waitUntil(
        [] { return run(Prefs::instance())->getString("theme.device") == std::optional<QString>("plum"); }));

    // This is "plum" by now, so a shuffle that landed on the current palette would fail the check
    // below.
    const QString before = NuvTheme::current().id;
    tap(page->findChild<QWidget*>("themeShuffle"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return toastText() != ""; }, 3000));
    EXPECT_NE(NuvTheme::current().id, before);
    EXPECT_EQ(toastText(), L::f("theme.now", {ThemeChoice::name(NuvTheme::current())}));
}

TEST_F(ModePages, PicturesInArabicAndEnglish) {
    for (const char* lang : {"ar", "en"}) {
        // The language is set before the pages are built, so their texts are made in it.
        page_shots::useLanguage(lang);
        stored(R"({"on": true})");
        openModePage();
        page_shots::save(&window, "mode");
        window.replaceAll(new ThemePage());
        page_shots::save(&window, "theme");
        window.replaceAll(new QWidget);
        // The note is drawn in a widget of its own outside the window, so it is deleted by hand;
        // the layout and the note go with it as its children.
        auto* notes = new QWidget;
        notes->resize(440, 80);
        auto* box = new QVBoxLayout(notes);
        box->addWidget(new ModeNote([] {}));
        notes->show();
        page_shots::save(notes, "mode-note");
        delete notes;
    }
}
