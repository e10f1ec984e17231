// The settings page: its start values, Save writing the printer settings, the font, the way of
// working and the working hours, the leave guard, a failed write keeping the page changed, and the
// appearance link with the theme page it opens, and a doctor's link to the own signature page.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <atomic>

#include "core/env/prefs.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"
#include "print/printers/printer_settings.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/settings/settings_page.h"
#include "ui/pages/consent/consent_forms_page.h"
#include "ui/pages/consent/my_signature_page.h"
#include "ui/quick/quick_mode.h"
#include "ui/theme/theme_choice.h"

using testing_support::ClinicFault;
using testing_support::run;

// Fixture for the settings page's tests, on top of the signed-in clinic that `AdminUiTest` sets
// up. The page writes to stores that are reached through static calls (`PrinterSettings`,
// `AppFonts`, `QuickMode`, `AppSession`), so a value saved by one test can outlive it. The usual
// order in a test is to store the start values, `signIn()`, `openSettings()`, change controls by
// key, then `saveAndTell()` and compare the stores with what was set.
class SettingsPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        // Loaded after the base set-up, so that a test can at once overwrite single values and the
        // page then starts from them.
        run(PrinterSettings::load());
    }
    void TearDown() override {
        // The font in force is shared by the whole process: without this, a test that saved
        // "noto-sans" would leave the next one starting from it. It is put back before the base
        // takes the surroundings down.
        run(AppFonts::choose(AppFonts::byId(QStringLiteral("plex"))));
        AdminUiTest::TearDown();
    }
    // The page is given a function that lists the printers, so the names come from the test and
    // not from the machine. The list is captured by value because the page can call the function
    // after this method has returned. The wait ends on the hint, which is filled with printers and
    // without them, so an empty list does not run into the time limit.
    SettingsPage* openSettings(QStringList printers = {"Zebra ZD220", "EPSON TM-T20"}) {
        auto* page = open(new SettingsPage([printers] { return printers; }));
        EXPECT_TRUE(waitFor([page] { return !page->printersHint().isEmpty(); }));
        QCoreApplication::processEvents();
        return page;
    }
    void pick(const QString& key, int index) {
        // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the
        // user, so the signal is emitted by hand. The index is set first: a handler that reads the
        // box instead of the argument then sees the new choice too.
        QComboBox* box = find<Picker>(key)->combo();
        box->setCurrentIndex(index);
        emit box->activated(index);
        QCoreApplication::processEvents();
    }
    // Save, and what it told.
    QString saveAndTell() {
        tapKey("settingsSave");
        return answerAlert();
    }
};

TEST_F(SettingsPageTest, StartsFromTheStoredPrinterSettingsAndTheClinicsHours) {
    run(PrinterSettings::setDefaultMac("Zebra ZD220"));
    run(PrinterSettings::setDefaultName("Zebra ZD220"));
    run(PrinterSettings::setWidthDots(512));
    run(PrinterSettings::setCopies(3));
    run(PrinterSettings::setFooterText("Thank you"));
    signIn();
    SettingsPage* page = openSettings();
    // Filling the controls from the store must not count as a change; otherwise merely opening the
    // page and going back would ask about unsaved changes.
    EXPECT_FALSE(page->dirty());
    EXPECT_EQ(find<KitText>("setCurName")->text(), "Zebra ZD220");
    // When the part is not found the empty text fails the comparison, and no null pointer is read.
    EXPECT_EQ(find<QWidget>("copiesValue") ? find<KitText>("copiesValue")->text() : QString(), "3");
    EXPECT_EQ(find<Picker>("paperPicker")->combo()->currentIndex(), 0);  // 512 dots reads as 58 mm
    EXPECT_EQ(find<Field>("footerField")->text(), "Thank you");
    EXPECT_EQ(page->printers(), (QStringList{"Zebra ZD220", "EPSON TM-T20"}));
    EXPECT_EQ(page->printersHint(), L::t("win.listHint"));
    // The paper's choices read whole in every language ("58 mm (Sunmi V2 and similar)").
    inLanguages({"ar", "en", "fr"}, 20, [&](const QString& lang) {
        for (int ix : {0, 1}) {
            pick("paperPicker", ix);
            // Gives the event loop a moment to lay out and paint the new choice before `cut()` is
            // asked about it.
            QTest::qWait(10);
            EXPECT_FALSE(find<Picker>("paperPicker")->cut()) << lang.toStdString() << " " << ix;
        }
        // Back to the stored paper, so that the next language and the picture start from the same
        // choice.
        pick("paperPicker", 0);
    });
    // One character for each day of the week, "1" for a working day. Position 1 is Monday, as the
    // test of the working hours shows by turning it off, so position 0 is Sunday, the closed day
    // here.
    EXPECT_EQ(page->days(), "0111111");
    // The summary counts the working days, six in "0111111", and writes the minutes since midnight
    // as times: 540 / 60 = 09:00 and 1020 / 60 = 17:00, joined by an en dash (U+2013). The last
    // number is the length of a slot.
    EXPECT_EQ(SettingsPage::joinDotHours(page->days(), page->from(), page->to(), page->slot()),
              QString("6 · 09:00") + QChar(0x2013) + "17:00 · 20");
    picture("settings");
}

TEST_F(SettingsPageTest, AClinicWithoutHoursStartsFromTheCountrysDaysAndNineToFive) {
    // The hours are taken out of the essentials before they are loaded, so the page has nothing
    // from the clinic and must fall back on the defaults of the country.
    signIn([](OJson& e) { e.erase("hours"); });
    SettingsPage* page = openSettings({});
    EXPECT_EQ(page->days(), WorkHours::defaultDays("SY"));
    // Minutes since midnight: 9 * 60 = 540 and 17 * 60 = 1020.
    EXPECT_EQ(page->from(), 540);
    EXPECT_EQ(page->to(), 1020);
    EXPECT_EQ(page->slot(), 20);
    EXPECT_EQ(page->printersHint(), L::t("win.noPrinters"));
    // The hint names the button it sends the user to, in every language.
    EXPECT_EQ(find<QWidget>("settingsRefresh")->accessibleName(), L::t("set.refresh"));
    // The language is shared state, so it is remembered here and set again after the loop. The
    // checks in between are `EXPECT`, which do not leave the test, so the restoring line is
    // reached even when one fails.
    const QString shownIn = L::lang();
    for (const char* lang : {"ar", "en", "fr"}) {
        testing_support::run(L::setLang(QString::fromLatin1(lang)));
        const QString name = L::t("set.refresh");
        EXPECT_TRUE(L::t("win.noPrinters").contains(name)) << lang;
        // The short wording has its own text for the hint, and that must hold the button's name as
        // read in the long wording. It is switched off again before the next language, where the
        // name is read anew.
        L::setQuick(true);
        EXPECT_TRUE(L::t("win.noPrinters").contains(name)) << lang << " short";
        L::setQuick(false);
    }
    testing_support::run(L::setLang(shownIn));
    // Opens the section only when its fold is there. `void()` is the empty other arm, since both
    // arms of the conditional must have the same type.
    find<QWidget>("fold-hours") ? tapKey("fold-hours") : void();
    EXPECT_NE(find("hoursGuess"), nullptr);
}

TEST_F(SettingsPageTest, SaveWritesTheTenPrinterSettingsAndSaysSo) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("printerRow-EPSON TM-T20");
    pick("paperPicker", 1);
    // Copies start at their lower bound of 1, so one tap gives the 2 expected below.
    tapKey("copiesPlus");
    tapKey("feedMinus");
    find<QCheckBox>("cutSwitch")->click();
    pick("rasterPicker", 1);
    find<QCheckBox>("directSwitch")->click();
    typeInto(nav->top(), "footerField", "Get well soon");
    // Index 1 is the first printer of the list, "Zebra ZD220"; index 0 stands before the printers.
    // The sheet printer is chosen apart from the roll printer, so the two differ here and a mix-up
    // would show.
    pick("sheetPicker", 1);
    EXPECT_TRUE(page->dirty());
    EXPECT_EQ(find<KitText>("settingsDirty")->text(), L::t("set.dirty"));
    EXPECT_EQ(saveAndTell(), L::t("set.saved"));
    EXPECT_FALSE(page->dirty());
    // A printer from this list is known by its name alone, so the same text is stored as its
    // address and as its name.
    EXPECT_EQ(PrinterSettings::defaultMac(), "EPSON TM-T20");
    EXPECT_EQ(PrinterSettings::defaultName(), "EPSON TM-T20");
    // The second paper is stored as 576 dots; a stored 512 is shown as the first one.
    EXPECT_EQ(PrinterSettings::widthDots(), 576);
    EXPECT_EQ(PrinterSettings::copies(), 2);
    EXPECT_EQ(PrinterSettings::feedLines(), 3);
    EXPECT_FALSE(PrinterSettings::cutPaper());
    EXPECT_EQ(PrinterSettings::rasterMode(), 1);
    EXPECT_TRUE(PrinterSettings::printDirect());
    EXPECT_EQ(PrinterSettings::footerText(), "Get well soon");
    EXPECT_EQ(PrinterSettings::sheetPrinter(), "Zebra ZD220");
    EXPECT_TRUE(server.requests("Med/HoursSave").isEmpty());  // the hours were not touched

    // The row without a roll printer clears both the printer and its name.
    tapKey("printerRow-none");
    saveAndTell();
    EXPECT_TRUE(PrinterSettings::defaultMac().isEmpty());
    EXPECT_TRUE(PrinterSettings::defaultName().isEmpty());
}

TEST_F(SettingsPageTest, TheCopiesStepperStopsAtItsBounds) {
    run(PrinterSettings::setCopies(5));
    signIn();
    openSettings();
    tapKey("copiesPlus");
    EXPECT_EQ(find<KitText>("copiesValue")->text(), "5");
    // From 5 it takes four taps to reach 1. The last two check that the stepper stays there and
    // does not go on to 0 or below.
    for (int i = 0; i < 6; ++i) tapKey("copiesMinus");
    EXPECT_EQ(find<KitText>("copiesValue")->text(), "1");
}

TEST_F(SettingsPageTest, AFailedWriteKeepsThePageChangedAndSaysSo) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("printerRow-Zebra ZD220");
    // The store's file becomes a folder: the next write cannot be flushed.
    const QString file = Prefs::filePath();
    // The file has to go first, since a folder cannot be made where a file of the same name
    // stands. The folder is asserted because without it the write would succeed and the rest of
    // the test would check nothing.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    const QString told = saveAndTell();
    // The message ends with a reason that varies, so it is compared only up to that point:
    // formatted with an empty argument and trimmed, it leaves the fixed beginning.
    EXPECT_TRUE(told.startsWith(L::f("set.saveFail", {""}).trimmed())) << told.toStdString();
    EXPECT_TRUE(page->dirty());
    EXPECT_EQ(find<KitText>("settingsDirty")->text(), L::t("set.dirty"));
    // A store that failed stays failed until it is opened again, which the page's parts outlive.
    nav->pop();
    // Carries out the deletions queued with `deleteLater` now, so that the popped page is gone
    // before the store it used is dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir(file).removeRecursively();
    // The order matters: first the folder makes room for the file, then the failed store is
    // forgotten, and only then are the settings loaded, which opens a new one. Loading before
    // `forget()` would still meet the failed store.
    Prefs::forget();
    run(PrinterSettings::load());
}

TEST_F(SettingsPageTest, LeavingWithUnsavedChangesAsksFirst) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("wayQuick");
    ASSERT_TRUE(page->dirty());
    // Going back twice covers both answers. "No" must leave the very same page on top with its
    // change, so that the second tap finds the guard still in force.
    tapKey("header-back");
    EXPECT_EQ(answerConfirm(false), L::t("set.leaveDirty"));
    EXPECT_EQ(nav->top(), page);
    tapKey("header-back");
    answerConfirm(true);
    ASSERT_TRUE(waitFor([&] { return nav->top()->objectName() == "home"; }));
    EXPECT_FALSE(QuickMode::on());  // left without saving: the old way stays
}

TEST_F(SettingsPageTest, TheChosenFontAndWayApplyAtOnceWhenSaved) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("font-noto-sans");
    EXPECT_EQ(AppFonts::current().id, "plex");  // nothing applies before Save
    tapKey("wayQuick");
    picture("settings-font");
    EXPECT_EQ(saveAndTell(), L::t("set.saved"));
    EXPECT_EQ(AppFonts::current().id, "noto-sans");
    // The saved font must also reach the text styles, not just the stored choice. A style without
    // a family reads as "" here and fails the comparison.
    EXPECT_EQ(T::family().value_or(""), AppFonts::byId(QStringLiteral("noto-sans")).family);
    EXPECT_TRUE(QuickMode::on());
    EXPECT_FALSE(page->dirty());
    // Put back by hand, since `TearDown` restores the font but not the way of working.
    run(QuickMode::set(false));
}

TEST_F(SettingsPageTest, WorkingHoursAreSavedThroughTheServerAndTakenFromItsReply) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("fold-hours");
    tapKey("hDay1");  // Monday off
    tapKey("hSlot30");
    // The hours have their own mark of change beside the page's general one. It decides whether
    // Save sends anything to the server: a save that changed only printer settings makes no
    // `Med/HoursSave` request.
    EXPECT_TRUE(page->hoursDirty());
    EXPECT_EQ(saveAndTell(), L::t("set.saved"));
    ASSERT_EQ(server.requests("Med/HoursSave").size(), 1);
    // Turning off day 1 makes "0111111" into "0011111". The untouched times are sent as well,
    // because the request carries the whole set of hours and not just the changed parts.
    EXPECT_EQ(sentFields(server.requests("Med/HoursSave")[0]),
              (QStringList{"days=0011111", "from=540", "to=1020", "slot=30"}));
    ASSERT_TRUE(AppSession::med().hours);
    EXPECT_EQ(AppSession::med().hours->days, "0011111");
    EXPECT_EQ(AppSession::med().hours->slot, 30);
    EXPECT_FALSE(page->hoursDirty());
}

TEST_F(SettingsPageTest, AnOkWithoutHoursKeepsTheHoursJustSent) {
    // The server accepts the hours but leaves them out of its reply, so the page has to put the
    // values it sent into the session: the new slot of 15 together with the days that were not
    // touched.
    admin.setHoursEcho(false);
    signIn();
    SettingsPage* page = openSettings();
    tapKey("fold-hours");
    tapKey("hSlot15");
    EXPECT_EQ(saveAndTell(), L::t("set.saved"));
    ASSERT_TRUE(AppSession::med().hours);
    EXPECT_EQ(AppSession::med().hours->slot, 15);
    EXPECT_EQ(AppSession::med().hours->days, "0111111");
    EXPECT_FALSE(page->dirty());
}

TEST_F(SettingsPageTest, RefusedOrInvalidHoursStopTheSaveWithThePrinterSettingsStored) {
    signIn();
    SettingsPage* page = openSettings();
    tapKey("printerRow-Zebra ZD220");
    tapKey("fold-hours");
    tapKey("hSlot45");
    // A refusal without a message, so the page must find its own words for it. The last field
    // limits the fault to one request.
    server.inject("Med/HoursSave", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    tapKey("settingsSave");
    EXPECT_EQ(answerAlert(), L::t("svc.unexpected"));
    EXPECT_FALSE(dialogOpen("alert"));  // no "Settings saved"
    EXPECT_TRUE(page->dirty());
    // The printer settings are written before the hours are sent, so the refusal does not undo
    // them. The page still counts as changed because its hours are not saved.
    EXPECT_EQ(PrinterSettings::defaultMac(), "Zebra ZD220");
    // Six days were on, so six taps leave "0000000". The page checks this before sending, which is
    // why the count of requests below stays at the one that was refused.
    for (int day : {1, 2, 3, 4, 5, 6}) tapKey(QStringLiteral("hDay%1").arg(day));  // no working day left
    tapKey("settingsSave");
    EXPECT_EQ(answerAlert(), L::t("qk.hoursBad"));
    EXPECT_EQ(server.requests("Med/HoursSave").size(), 1);
    EXPECT_TRUE(page->dirty());
}

TEST_F(SettingsPageTest, TheHoursSectionIsOnlyForAnAdministratorOfANewEnoughServer) {
    signIn([](OJson& e) { e["serverBuild"] = 12; });
    EXPECT_FALSE(SettingsPage::hoursHere());
    openSettings();
    // Even the head of the fold is missing, so the section is left out and not just closed.
    EXPECT_EQ(nav->top()->findChild<QWidget*>("fold-hours"), nullptr);
}

TEST_F(SettingsPageTest, TheTestPrintNeedsASavedRollPrinterAndTellsHowItWent) {
    signIn();
    SettingsPage* page = openSettings();
    // No roll printer chosen: the button is off, and the action says why.
    EXPECT_FALSE(find<QWidget>("testPrint")->isEnabled());
    // `testPrint()` is a coroutine that starts at once and then waits for its alert to be
    // answered. The task is therefore kept, the alert answered, and only then is the task run to
    // its end; running it first would wait for an answer that nobody gives.
    QCoro::Task<> testing = page->testPrint();
    EXPECT_EQ(answerAlert(), L::t("set.testNoPrinter"));
    run(std::move(testing));

    // A printer chosen but not saved yet: the test would not print what is set, so it asks to save.
    tapKey("printerRow-Zebra ZD220");
    // Choosing a printer is enough to enable the button, even before saving; the action itself
    // tells the user to save first.
    EXPECT_TRUE(find<QWidget>("testPrint")->isEnabled());
    // Its section may be folded away; the button's tap is what the user's click gives.
    emit find<KitTap>("testPrint")->tapped();
    EXPECT_EQ(answerAlert(), L::t("set.testSaveFirst"));

    // Saved: the receipt goes to the print router, and a failure is told in the printing's words.
    EXPECT_EQ(saveAndTell(), L::t("set.saved"));
    emit find<KitTap>("testPrint")->tapped();
    const QString told = answerAlert();
    EXPECT_TRUE(told.startsWith(L::f("set.testFail", {""}).trimmed())) << told.toStdString();
    // A failed print must also release the page, or it would stay busy after the alert is closed.
    EXPECT_FALSE(page->busy());
}

// The appearance link among the sections: where it stands, what it says and where it leads.
class SettingsLinkTest : public SettingsPageTest {
  protected:
    void TearDown() override {
        // The palette is shared by the whole process, and these tests switch to "night" and
        // "plum". The default returns before the base class goes on with its own clean-up.
        NuvTheme::use(NuvTheme::appDefault());
        SettingsPageTest::TearDown();
    }
    // The position of a part in the page's column; -1 when it is not there.
    int placeOf(const QString& key) {
        QWidget* w = find(key);
        // The place is sought in the layout of the part's own parent, so two places can be
        // compared only for parts that share that parent. `indexOf` also gives -1 when the layout
        // does not hold the part directly.
        if (!w || !w->parentWidget() || !w->parentWidget()->layout()) return -1;
        return w->parentWidget()->layout()->indexOf(w);
    }
};

TEST_F(SettingsLinkTest, TheAppearanceLinkStandsBetweenTheFontAndTheLetterheadAndNamesThePalette) {
    signIn();
    openSettings();
    const int font = placeOf("foldCard-font");
    // Checked before the comparisons: a missing font section would give -1, and -1 + 1 = 0 would
    // then be accepted as the place of a link at the top.
    ASSERT_GE(font, 0);
    EXPECT_EQ(placeOf("setTheme"), font + 1);
    EXPECT_EQ(placeOf("foldCard-letterhead"), font + 2);
    EXPECT_EQ(find<KitText>("setTheme-title")->text(), L::t("theme.title"));
    EXPECT_EQ(find<KitText>("setTheme-subtitle")->text(), L::t("theme.teal"));
    EXPECT_EQ(find<KitText>("setTheme-subtitle")->text(), ThemeChoice::name(NuvTheme::current()));
    // The palette in force when the page opens is the one it names.
    nav->pop();
    QCoreApplication::processEvents();
    // Changed while no settings page is open, so the name can come only from the page reading the
    // palette as it is built.
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    openSettings();
    EXPECT_EQ(find<KitText>("setTheme-subtitle")->text(), L::t("theme.night"));
    tapKey("fold-all");
    picture("settings-links-night");
}

TEST_F(SettingsLinkTest, TheAppearanceLinkIsShownWithoutTheLetterheadToo) {
    signIn();
    // In the demo the letterhead section is left out. The link must keep its place after the font
    // and not depend on the section that would follow it.
    AppSession::setDemo(true);
    openSettings();
    EXPECT_FALSE(SettingsPage::letterheadHere());
    EXPECT_EQ(nav->top()->findChild<QWidget*>("foldCard-letterhead"), nullptr);
    EXPECT_EQ(placeOf("setTheme"), placeOf("foldCard-font") + 1);
    AppSession::setDemo(false);
}

TEST_F(SettingsLinkTest, TheThemePageOpensOverTheSameSettingsWhichKeepTheirEditsAndNameTheNewPalette) {
    signIn();
    // Counts how often the page asks for the printers. The pointer is shared because the page
    // holds the function and may outlive this scope; the counter is atomic, so it is right
    // whichever thread calls it.
    auto listed = std::make_shared<std::atomic<int>>(0);
    auto* page = open(new SettingsPage([listed] {
        ++*listed;
        return QStringList{"Zebra ZD220", "EPSON TM-T20"};
    }));
    ASSERT_TRUE(waitFor([page] { return !page->printersHint().isEmpty(); }));
    QCoreApplication::processEvents();
    tapKey("printerRow-EPSON TM-T20");
    typeInto(nav->top(), "footerField", "Get well soon");
    ASSERT_TRUE(page->dirty());
    // The count is compared with its value from before the theme page opened, so the test does not
    // depend on how many listings the opening itself needs.
    const int listings = *listed;

    tapKey("setTheme");
    ASSERT_TRUE(waitFor([this] { return nav->top()->objectName() == "theme-page"; }));
    tapKey("theme-plum");
    ASSERT_TRUE(waitFor([] { return NuvTheme::current().id == "plum"; }));
    tapKey("header-back");
    // Comparing the pointer shows that the same page is back on top and not a new one built from
    // the stored settings, which would have lost the unsaved edits.
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
    EXPECT_FALSE(dialogOpen("confirm"));  // the settings were not left, so nothing asked

    EXPECT_EQ(find<KitText>("setTheme-subtitle")->text(), L::t("theme.plum"));
    EXPECT_TRUE(page->dirty());
    EXPECT_EQ(find<KitText>("settingsDirty")->text(), L::t("set.dirty"));
    EXPECT_EQ(find<KitText>("setCurName")->text(), "EPSON TM-T20");
    EXPECT_EQ(find<Field>("footerField")->text(), "Get well soon");
    EXPECT_EQ(*listed, listings);                  // the printers were not listed again
    EXPECT_EQ(PrinterSettings::defaultMac(), "");  // nor anything saved on the way
    tapKey("fold-all");
    picture("settings-links");
}

TEST_F(SettingsLinkTest, TheChevronPointsTowardTheEndOfTheReadingDirection) {
    signIn();
    openSettings();
    tapKey("fold-all");
    struct Case {
        const char* lang;
        Qt::LayoutDirection direction;
        int glyph;
    };
    for (const Case& c : {Case{"en", Qt::LeftToRight, 58828}, Case{"ar", Qt::RightToLeft, 58827},
                          Case{"fr", Qt::LeftToRight, 58828}}) {
        SCOPED_TRACE(c.lang);
        run(L::setLang(QString::fromLatin1(c.lang)));
        // The language alone does not turn the window round in this test, so the direction is set
        // beside it, and `relabel()` then brings the texts and the glyph up to date.
        window.setLayoutDirection(c.direction);
        relabel();
        auto* chevron = find<GlyphBox>("setTheme-chevron");
        QWidget* card = find("setTheme");
        QWidget* title = find("setTheme-title");
        ASSERT_TRUE(chevron && card && title);
        EXPECT_EQ(chevron->icon(), c.glyph);
        EXPECT_EQ(find<KitText>("setTheme-title")->text(), L::t("theme.title"));
        // Both positions are mapped into the card, since the parts may have different parents and
        // their own coordinates could not be compared. Reading to the right, the chevron has the
        // larger x; reading to the left, the smaller one.
        const int chevronX = chevron->mapTo(card, QPoint(0, 0)).x();
        const int titleX = title->mapTo(card, QPoint(0, 0)).x();
        if (c.direction == Qt::RightToLeft)
            EXPECT_LT(chevronX, titleX);
        else
            EXPECT_GT(chevronX, titleX);
    }
    run(L::setLang(QStringLiteral("en")));
    window.setLayoutDirection(Qt::LeftToRight);
    relabel();
}

TEST_F(SettingsPageTest, DoctorsGetALinkToTheirOwnSignature) {
    signIn([](OJson& e) { e["doctor"]["isDoctor"] = false; });
    openSettings();
    EXPECT_FALSE(nav->top()->findChild<QWidget*>("setMySignature"));
    // The first page is closed before signing in again, because what a page shows is looked up on
    // top of the stack and must come from the second sign-in.
    nav->pop();
    QCoreApplication::processEvents();

    signIn([](OJson& e) { e["doctor"]["isDoctor"] = true; });
    openSettings();
    ASSERT_TRUE(find("setMySignature"));
    EXPECT_EQ(find<KitText>("setMySignature-title")->text(), L::t("consent.mySignature"));
    EXPECT_EQ(find<KitText>("setMySignature-subtitle")->text(), L::t("consent.mySignatureHint"));
    tapKey("setMySignature");
    EXPECT_TRUE(waitFor([this] { return qobject_cast<MySignaturePage*>(nav->top()) != nullptr; }));
}

TEST_F(SettingsPageTest, TheAdministratorGetsALinkToTheConsentFormsBeforeTheOwnSignature) {
    signIn();
    ASSERT_TRUE(AppSession::isAdmin());
    openSettings();
    QWidget* forms = find("setConsent");
    ASSERT_TRUE(forms);
    EXPECT_EQ(find<KitText>("setConsent-title")->text(), L::t("consent.title"));
    EXPECT_EQ(find<KitText>("setConsent-subtitle")->text(), L::t("consent.sub"));
    QWidget* mine = find("setMySignature");
    ASSERT_TRUE(mine);
    // The two links stand next to each other: the index of the forms plus one is the index of the
    // signature.
    EXPECT_EQ(forms->parentWidget()->layout()->indexOf(forms) + 1,
              mine->parentWidget()->layout()->indexOf(mine));
    tapKey("setConsent");
    EXPECT_TRUE(waitFor([this] { return qobject_cast<ConsentFormsPage*>(nav->top()) != nullptr; }));
}
