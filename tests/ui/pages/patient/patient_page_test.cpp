// The patient file editor: the save checks in their order (a refusal writes nothing and opens the
// card at fault), documents normalised and kept once, one write per press, the background sync,
// regions that follow the country, the cards' order, safety items and the guardian.
#include <QWheelEvent>

#include "core/rules/med_regions.h"
#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_box.h"
#include "ui/fields/optional_date.h"
#include "ui/pages/patient/patient_fixture.h"
#include "ui/pages/patient/visit_rows.h"
#include "ui/pages/picker_range.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/shifted_clock.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/quick/quick_mode.h"

namespace {

// One document number typed into the first row of a new file, and what must come of it. Either
// errorKey is set and the save is refused, or it is empty and stored holds the number as the
// record must keep it.
struct PatientIdCase {
    // In these tests 0 is Syria, 1 Saudi Arabia and 2 the Emirates; a change in the list's order
    // changes what each case checks.
    int countryIx;  // into the editor's country list
    QString number;
    QString errorKey;  // empty: the number is valid
    // Read only when errorKey is empty, so the refused cases leave it blank.
    QString stored;
};

}  // namespace

// The document number is valid, so the name is the only reason left for the refusal. The blanks
// around the letter must not help: " A " is three characters long but still counts as too short.
TEST_F(PatientUiTest, ANameOfOneLetterIsRefusedAndOpensTheIdentityCard) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", " A ");
    type("ptIdNumber-0", "01012345678");
    // The card is folded by hand first; otherwise finding it open after the refusal would prove
    // nothing.
    tapKey("fold-identity");
    ASSERT_FALSE(cardOpen("identity"));
    EXPECT_EQ(save(page), L::t("med.needName"));
    EXPECT_TRUE(cardOpen("identity"));
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(find<Field>("ptName")->text(), " A ");  // what was typed stays
    EXPECT_EQ(patientCount(), 0);
    EXPECT_EQ(outboxOf("patient"), 0);
}

// The cases share one database and their order matters. The three refused ones come first, each
// expecting no file at all; the valid one comes last because it stores a file, after which a count
// of 0 could no longer hold.
TEST_F(PatientUiTest, EachCountryRuleIsCheckedAndAValidNumberIsStoredNormalised) {
    signIn();
    // Each refused number breaks a different rule: a Saudi number of the right length that starts
    // with 2, a Syrian one with ten digits where eleven are needed, and one ending in a letter.
    // The Emirates number is valid with its hyphens, which are dropped on saving:
    // 784-1990-1234567-1 becomes the fifteen digits 784199012345671.
    const QList<PatientIdCase> cases{
        {1, "2123456789", "med.id.prefix", {}},
        {0, "1234567890", "med.id.len", {}},
        {3, "12345678901A", "med.id.digits", {}},
        {2, "784-1990-1234567-1", {}, "784199012345671"},
    };
    for (const PatientIdCase& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        PatientPage* page = openEditor();
        type("ptName", "Rana Khalil");
        choose("ptIdCountry-0", c.countryIx);
        type("ptIdNumber-0", c.number);
        const QString said = save(page);
        if (c.errorKey.isEmpty()) {
            EXPECT_EQ(said, "");
            const auto saved = onlyPatientNamed("Rana Khalil");
            ASSERT_TRUE(saved);
            ASSERT_EQ(saved->Idents.size(), 1);
            EXPECT_EQ(saved->Idents[0].Number, c.stored);
            EXPECT_EQ(saved->Idents[0].Country, "AE");
            EXPECT_EQ(saved->Idents[0].IdType, 1);
            continue;
        }
        // The save answers with one general message; the exact reason stands in the line of the
        // row at fault, here row 0.
        EXPECT_EQ(said, L::t("med.fixIds"));
        auto* error = find<KitText>("ptIdError-0");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), L::t(c.errorKey));
        EXPECT_TRUE(cardOpen("ids"));
        EXPECT_EQ(patientCount(), 0);
        // A refused page stays on top, so it is taken off before the next case opens its own. The
        // valid case skips this through continue.
        nav->pop();
    }
}

// Typed key by key, as a user does: the length message shows on leaving the field, in the line
// kept for it, and goes with the digit that makes the length right while the caret stays.
TEST_F(PatientUiTest, TheLengthMessageMovesNothingAndGoesOnceTheNumberIsLongEnough) {
    // The message depends on focus leaving the field, and Qt gives widgets keyboard focus only in
    // an active window, so the test can't go on until the window is active.
    signIn();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    inLanguages({"en", "ar", "fr"}, 0, [&](const QString& lang) {
        SCOPED_TRACE(lang.toStdString());
        PatientPage* page = openEditor();
        // Found again each time: a page that rebuilds itself replaces them.
        auto number = [&] { return find<Field>("ptIdNumber-0")->line(); };
        // Measures where the button under the document rows stands. Pending events run first so
        // that a layout still waiting is counted, and the size is compared as well as the place.
        // An unchanged rectangle means that showing or hiding the message pushed nothing.
        auto placeOfBelow = [&] {
            QCoreApplication::processEvents();
            QWidget* below = find("patientAddId");
            // From the field, so the picture's scroll does not count.
            return QRect(below->mapTo(page, QPoint()) - number()->mapTo(page, QPoint()), below->size());
        };
        const QRect before = placeOfBelow();
        number()->setFocus(Qt::MouseFocusReason);
        // Ten digits, one short of the eleven a Syrian number needs.
        QTest::keyClicks(number(), "0101234567");
        // Moving the focus to another field is what brings up the length message; typing alone is
        // not expected to.
        find<Field>("ptName")->line()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(placeOfBelow(), before);
        auto* error = find<KitText>("ptIdError-0");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), L::t("med.id.len"));
        showCard("ids");
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "patient", "id-length-shown", lang).isEmpty());

        number()->setFocus(Qt::MouseFocusReason);
        // Puts the caret after the last digit without selecting anything, so that the 8 is
        // appended and 0101234567 becomes 01012345678.
        number()->end(false);
        QTest::keyClick(number(), Qt::Key_8);
        EXPECT_EQ(placeOfBelow(), before);
        // Looked up again because the earlier pointer may belong to a replaced label. Both a
        // missing label and an empty one count as the message being gone.
        error = find<KitText>("ptIdError-0");
        EXPECT_TRUE(!error || error->text().isEmpty());
        EXPECT_TRUE(number()->hasFocus());
        EXPECT_EQ(number()->text(), "01012345678");
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "patient", "id-length-gone", lang).isEmpty());
        nav->pop();
    });
}

// Both rows come down to 01012345678 once blanks are dropped and Arabic-Indic digits are turned
// into Latin ones. Rows must therefore be compared after normalising, not as typed. The repeat is
// dropped silently: the save gives no message and the editor closes.
TEST_F(PatientUiTest, TheSameDocumentTypedTwoWaysIsKeptOnceWithoutAWord) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    type("ptIdNumber-0", "0101 234 5678");
    tapKey("patientAddId");
    type("ptIdNumber-1", QString::fromUtf8("٠١٠١٢٣٤٥٦٧٨"));
    EXPECT_EQ(save(page), "");
    EXPECT_NE(nav->top(), page);
    const auto saved = onlyPatientNamed("Rana Khalil");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Idents.size(), 1);
    EXPECT_EQ(saved->Idents[0].Number, "01012345678");
    EXPECT_EQ(saved->Idents[0].Country, "SY");
}

// Two halves of one rule. A number held by another file is refused with that file's name, so the
// user can find it; the same number in the file being edited must not be taken for a duplicate, or
// no stored file could be saved again.
TEST_F(PatientUiTest, ANumberOfAnotherFileIsRefusedByNameWhileTheFilesOwnNeverCounts) {
    signIn();
    const MedPatient sami = storedPatient("Sami", {{"SA", 1, "1234567890"}});
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    choose("ptIdCountry-0", 1);
    type("ptIdNumber-0", "1234567890");
    EXPECT_EQ(save(page), L::f("med.dupId", {"1234567890", "Sami"}));
    // Sami's file is the only one, so the refused save wrote nothing.
    EXPECT_EQ(patientCount(), 1);
    nav->pop();

    PatientPage* own = openEditor(sami.Id);
    EXPECT_EQ(find<Field>("ptIdNumber-0")->text(), "1234567890");
    // Changes a field other than the document, so that the later check on FatherName proves the
    // save really reached the store.
    type("ptFather", "Nabil");
    EXPECT_EQ(save(own), "");
    const auto saved = testing_support::run(MedStore::get(sami.Id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->FatherName, "Nabil");
    EXPECT_EQ(saved->Idents.size(), 1);
}

// A file needs a document or a guardian. The first save has neither and is refused; the second has
// a guardian, and the blank document row is then left out of the record instead of being stored
// empty.
TEST_F(PatientUiTest, ABlankRowNeedsAGuardianAndWithOneTheFileIsSavedWithoutDocuments) {
    signIn();
    const MedPatient huda = storedPatient("Huda Karim", {{"SY", 1, "01099887766"}});
    PatientPage* page = openEditor();
    type("ptName", "Lulu Karim");
    EXPECT_EQ(save(page), L::t("med.needIdOrGuardian"));
    // Either card can put the refusal right, so both are opened.
    EXPECT_TRUE(cardOpen("ids"));
    EXPECT_TRUE(cardOpen("guardian"));
    EXPECT_EQ(patientCount(), 1);

    // Choosing a guardian takes two dialogs in turn: a prompt for the search text, then a sheet
    // with the files found. Huda's is the only stored file, so item 0 is hers.
    tapKey("ptPickGuardian");
    QDialog* asking = dialog("prompt");
    ASSERT_NE(asking, nullptr);
    typeInto(asking, "prompt-field", "Huda");
    tapIn(asking, "prompt-ok");
    QDialog* sheet = dialog("actionSheet");
    ASSERT_NE(sheet, nullptr);
    tapIn(sheet, "sheet-item-0");
    // The name reaches the card only after the sheet has closed, so the test waits for it. Saving
    // earlier could still find the file without a guardian.
    ASSERT_TRUE(waitFor([this] {
        auto* name = nav->top()->findChild<KitText*>("ptGuardianName");
        return name && name->text() == "Huda Karim";
    }));
    // Typed with blanks on both sides; the stored relation is expected without them.
    type("ptRelation", " Mother ");
    EXPECT_EQ(save(page), "");
    const auto saved = onlyPatientNamed("Lulu Karim");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->Idents.isEmpty());
    EXPECT_EQ(saved->GuardianId, std::optional<QString>(huda.Id));
    EXPECT_EQ(saved->GuardianRelation, "Mother");
}

// The search text does match a stored file, but it is the one being edited. A file can't be its
// own guardian, so that match is left out and the user gets the same message as for a search
// without results.
TEST_F(PatientUiTest, ASearchThatFindsOnlyTheFileItselfFindsNoGuardian) {
    signIn();
    const MedPatient huda = storedPatient("Huda Karim", {{"SY", 1, "01099887766"}});
    openEditor(huda.Id);
    tapKey("fold-guardian");
    tapKey("ptPickGuardian");
    QDialog* asking = dialog("prompt");
    ASSERT_NE(asking, nullptr);
    typeInto(asking, "prompt-field", "Huda");
    tapIn(asking, "prompt-ok");
    EXPECT_EQ(answerAlert(), L::t("med.noMatch"));
}

TEST_F(PatientUiTest, SavePressedTwiceWritesOneRecordAndOneOutboxEntry) {
    signIn();
    // Offline, so that nothing is sent and the outbox entry is still there to be counted at the
    // end.
    AppSession::setOffline(true);
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    type("ptIdNumber-0", "01012345678");
    auto* button = find("patientSave");
    ASSERT_NE(button, nullptr);
    // The page goes away once the save is done, so it is watched through a pointer that turns null
    // instead of dangling.
    QPointer<PatientPage> watched(page);
    // The second press comes before the question raised by the first has been answered. The page
    // must ignore it, or there would be two records, two outbox entries or two questions.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(answerConfirm(false), L::t("med.startVisitAsk"));  // one write, one question
    ASSERT_TRUE(waitFor([&] { return !watched || nav->top() != watched; }));
    // A second save would have left its own question open behind the first.
    EXPECT_FALSE(dialogOpen("confirm"));
    EXPECT_EQ(patientCount(), 1);
    EXPECT_EQ(outboxOf("patient"), 1);
    EXPECT_EQ(SyncService::pendingCount(), 1);
    EXPECT_EQ(server.count("Med/PatientSave"), 0);  // offline: no sync is started
}

TEST_F(PatientUiTest, AnOnlineSaveRecountsAndSendsTheFileInTheBackground) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    // Stored in international form: the blanks go and the leading 0 gives way to 963, so 0944 123
    // 456 becomes 963944123456.
    type("ptPhone", "0944 123 456");
    type("ptIdNumber-0", "01012345678");
    EXPECT_EQ(save(page), "");
    // The sending starts on its own after the save has returned, so the request is waited for. The
    // count is checked once more after the sync is idle, which would catch a second request for
    // the same file.
    ASSERT_TRUE(waitFor([this] { return server.count("Med/PatientSave") == 1; }));
    testing_support::run(SyncService::waitIdle());
    const auto saved = onlyPatientNamed("Rana Khalil");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Phone, "963944123456");
    EXPECT_EQ(server.count("Med/PatientSave"), 1);
}

// Goes from Syria to Kuwait and back. The region chosen first must not come back with the country,
// since the record would then carry a region the user no longer sees as chosen.
TEST_F(PatientUiTest, ACountryChangeKeepsARegionOnlyWhenItIsTheNewCountrysOwn) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    type("ptIdNumber-0", "01012345678");
    choose("ptCountry", 0);
    choose("ptRegion", 1);
    // Entry 0 of the region picker is "—", so entry 1 is the first region in MedRegions and its
    // code is the one to expect in the record.
    const QString first = MedRegions::of("SY").first().code;
    choose("ptCountry", 3);  // Kuwait has no regions here
    EXPECT_EQ(nav->top()->findChild<Picker*>("ptRegion"), nullptr);
    choose("ptCountry", 0);
    auto* region = find<Picker>("ptRegion");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->shown(), 0);  // "—": the governorate went with the country change
    choose("ptRegion", 1);
    EXPECT_EQ(save(page), "");
    const auto saved = onlyPatientNamed("Rana Khalil");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Country, "SY");
    EXPECT_EQ(saved->Region, first);
}

// The file is opened and saved without touching a field, so the changes come from the pickers
// alone. A country or blood type that is not in its list falls back to entry 0, giving "SY" and
// "", while gender 7 becomes 2. What the pickers show on opening is what the save writes.
TEST_F(PatientUiTest, AStoredFileOutsideTheListsIsShownAndSavedAsTheListsAllow) {
    signIn();
    MedPatient p;
    p.Name = "Rana Khalil";
    p.Country = "FR";
    p.BloodType = "C+";
    p.Gender = 7;
    MedPatientIdent d;
    d.Country = "SY";
    d.IdType = 1;
    d.Number = "01012345678";
    p.Idents << d;
    testing_support::run(MedStore::save(p));
    PatientPage* page = openEditor(p.Id);
    EXPECT_EQ(find<Picker>("ptCountry")->shown(), 0);
    EXPECT_EQ(find<Picker>("ptBlood")->shown(), 0);
    EXPECT_EQ(find<Picker>("ptGender")->shown(), 2);
    EXPECT_EQ(save(page), "");
    const auto saved = testing_support::run(MedStore::get(p.Id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Country, "SY");
    EXPECT_EQ(saved->BloodType, "");
    EXPECT_EQ(saved->Gender, 2);
}

// The clinic's country decides only the document row, which starts on Saudi Arabia; the patient's
// own country still starts on entry 0.
TEST_F(PatientUiTest, ANewFileStartsWithTheClinicsCountryInItsDocumentRow) {
    signIn([](OJson& e) { e["clinic"]["country"] = "SA"; });
    openEditor();
    EXPECT_EQ(find<Picker>("ptIdCountry-0")->shown(), 1);
    EXPECT_EQ(find<Picker>("ptCountry")->shown(), 0);
    EXPECT_TRUE(cardOpen("ids"));
    EXPECT_TRUE(cardOpen("identity"));
    EXPECT_TRUE(cardOpen("contact"));
}

// Each document type reads whole in the type drop-down of the wide form ("Carte d'identité nationale").
TEST_F(PatientUiTest, EveryDocumentTypeShowsWholeInItsDropDown) {
    signIn();
    for (const char* lang : {"ar", "en", "fr"}) {
        SCOPED_TRACE(lang);
        // The language and the layout direction are set before the editor opens, so that the form
        // is built with both. Neither belongs to the page, so both are put back after the loop.
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QString::fromLatin1(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                   : Qt::LeftToRight);
        openEditor();
        const int types = int(find<Picker>("ptIdType-0")->combo()->count());
        ASSERT_GT(types, 1);
        // Goes through the whole list, because the longest type name differs from one language to
        // another. The short wait lets the form settle after the choice, and the picker is looked
        // up again before it is asked whether its text is cut.
        for (int ix = 0; ix < types; ++ix) {
            choose("ptIdType-0", ix);
            QTest::qWait(10);
            auto* picker = find<Picker>("ptIdType-0");
            EXPECT_FALSE(picker->cut()) << picker->combo()->currentText().toStdString();
        }
        choose("ptIdType-0", 0);
        QTest::qWait(10);
        EXPECT_FALSE(pictures::save(window.grab().toImage(), "patient", "id-types", QString::fromLatin1(lang))
                         .isEmpty());
        nav->pop();
    }
    run(L::setLang(QStringLiteral("en")));
    window.setLayoutDirection(Qt::LeftToRight);
}

// A new file begins with the cards needed to register the patient, a stored one with safety and
// visits. Neither order holds a lab card, as no results are stored here. The registration note
// appears only on the stored file.
TEST_F(PatientUiTest, ADoctorSeesTheClinicalCardsFirstOnAStoredFileAndThePaperworkFirstOnANewOne) {
    signIn();
    openEditor();
    EXPECT_EQ(cardOrder(), (QStringList{"ids", "identity", "contact", "insurance", "guardian", "safety",
                                        "visits", "devices", "attachments", "other"}));
    EXPECT_EQ(nav->top()->findChild<QWidget*>("patientRegNote"), nullptr);
    pictureAll("new-file");
    nav->pop();

    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    openEditor(rana.Id);
    EXPECT_EQ(cardOrder(), (QStringList{"safety", "visits", "devices", "attachments", "ids", "identity",
                                        "contact", "insurance", "guardian", "other"}));
    EXPECT_NE(find("patientRegNote"), nullptr);
    pictureAll("stored-file");
}

// With personal access the safety, devices and attachments cards are missing altogether. Cards
// that remain lose single fields: the blood type is gone, and the card "other" keeps ptDeceased
// but not ptNotes.
TEST_F(PatientUiTest, APersonalAccessUserIsToldSoAndSeesNoMedicalFields) {
    signIn([](OJson& e) { e["access"] = "personal"; });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    openEditor(rana.Id);
    EXPECT_NE(find("patientAccessNote"), nullptr);
    EXPECT_EQ(cardOrder(),
              (QStringList{"ids", "identity", "contact", "insurance", "guardian", "visits", "other"}));
    EXPECT_EQ(nav->top()->findChild<QWidget*>("ptBlood"), nullptr);
    tapKey("fold-other");
    EXPECT_NE(find("ptDeceased"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("ptNotes"), nullptr);
}

// Two items end up with the same text on purpose. If removal went by text, one tap would take both
// and the saved list would be empty; one item left shows that it goes by position.
TEST_F(PatientUiTest, SafetyItemsAreAddedTrimmedAndOnlyTheTappedOneGoes) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    type("ptIdNumber-0", "01012345678");
    ASSERT_TRUE(cardOpen("safety"));
    // The first entry is trimmed to "penicillin", the second repeats it and is kept as an item of
    // its own, and the third is only blanks and adds nothing. That leaves items 0 and 1.
    for (const char* typed : {"  penicillin  ", "penicillin", "   "}) {
        tapKey("ptSafetyAdd-1");
        QDialog* asking = dialog("prompt");
        ASSERT_NE(asking, nullptr);
        EXPECT_EQ(asking->findChild<Field*>("prompt-field")->line()->maxLength(), 80);
        typeInto(asking, "prompt-field", typed);
        tapIn(asking, "prompt-ok");
        // The prompt must be gone before the next round, or the search for a new one could find
        // the old one still closing.
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("prompt")); });
    }
    ASSERT_NE(find("ptSafety-1-1"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("ptSafety-1-2"), nullptr);  // a blank entry adds nothing
    tapKey("ptSafety-1-0");
    // Items are numbered anew after a removal: the one left moves from 1 to 0, so it is the key
    // ending in 1 that disappears, though item 0 was tapped.
    ASSERT_TRUE(waitFor([this] { return !nav->top()->findChild<QWidget*>("ptSafety-1-1"); }));
    EXPECT_EQ(save(page), "");
    const auto saved = onlyPatientNamed("Rana Khalil");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Safety.size(), 1);
    EXPECT_EQ(saved->Safety[0].Kind, 1);
    EXPECT_EQ(saved->Safety[0].Text, "penicillin");
    EXPECT_EQ(saved->Safety[0].Code, "");
}

TEST_F(PatientUiTest, AFocusedCardIsOpenedOnceLoaded) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    // The second argument names the card to open, as the personal-access test has to do with a tap
    // on that card's header.
    openEditor(rana.Id, QStringLiteral("other"));
    EXPECT_TRUE(cardOpen("other"));
}

// The cancelled visit is listed but left out of both the balance and the badge: two rows, a
// balance of 0.4 instead of 30.4, and a badge of 1. The small amount also shows that the balance
// keeps its fraction, as a whole number would come out as 0.
TEST_F(PatientUiTest, TheVisitsCardListsEveryVisitAndTheBalanceInCents) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    QStringList ids;
    for (const auto& [status, billed] : QList<std::pair<int, double>>{{1, 0.4}, {2, 30}}) {
        MedVisit v;
        v.PatientId = rana.Id;
        v.Status = status;
        v.DoctorName = "Omar Haddad";
        v.BillIid = 1;
        v.BillTotal = billed;
        testing_support::run(MedStore::saveVisit(v));
        ids << v.Id;
    }
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("visits"));
    auto* due = find<KitText>("patientDue");
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->text(), L::f("med.due", {"0.4"}));  // the cancelled visit owes nothing
    for (const QString& id : ids) EXPECT_TRUE(visit_rows::find(nav->top(), id)) << id.toStdString();
    // The expected order is read from the store instead of being written out, so the test checks
    // that the card keeps that order and not what the order is.
    QStringList newestFirst;
    for (const MedVisit& v : testing_support::run(MedStore::visitsForPatient(rana.Id))) newestFirst << v.Id;
    EXPECT_EQ(visit_rows::ids(nav->top()), newestFirst) << "in the store's order";
    auto* card = find("foldCard-visits");
    auto* badge = card->findChild<QWidget*>("fold-badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->accessibleName(), "1");
}

TEST_F(PatientUiTest, ATappedVisitOpensOnThatVisitAndTheCardReadsItAgainOnceItCloses) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    QList<MedVisit> stored;
    for (const QString& complaint : {QStringLiteral("cough"), QStringLiteral("fever")}) {
        MedVisit v;
        v.PatientId = rana.Id;
        v.Status = 1;
        v.Complaint = complaint;
        v.DoctorName = "Omar Haddad";
        testing_support::run(MedStore::saveVisit(v));
        stored << v;
    }
    PatientPage* editor = openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("visits"));
    // A reference into the list, so nothing may be added to stored from here on.
    const MedVisit& tapped = stored[1];
    visit_rows::tap(nav->top(), tapped.Id);
    VisitPage* visit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (visit = qobject_cast<VisitPage*>(nav->top())) != nullptr; }));
    ASSERT_TRUE(waitFor([visit] { return !visit->loading(); }));
    EXPECT_EQ(visit->visit().Id, tapped.Id);
    EXPECT_EQ(visit->visit().Complaint, "fever");
    // Cancelled while its screen is open: the row says so once the editor is back on top.
    MedVisit cancelled = *testing_support::run(MedStore::getVisit(tapped.Id));
    // Written straight to the store behind the open visit page. The editor can learn of it only by
    // reading the visits again when it returns to the top.
    cancelled.Status = 2;
    testing_support::run(MedStore::saveVisit(cancelled));
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
    // Rows are looked up on each call because the card may replace its list when it reads the
    // visits again. A missing row gives an empty heading, so waitFor goes on polling instead of
    // reading through a null result.
    const auto row = [this](const QString& id) { return visit_rows::find(nav->top(), id); };
    const auto head = [&row](const QString& id) {
        const auto r = row(id);
        return r ? r->list->row(r->index).head : QString();
    };
    EXPECT_TRUE(waitFor([&] { return head(tapped.Id).contains(L::t("med.vCancelled")); }));
    const auto cancelledRow = row(tapped.Id);
    ASSERT_TRUE(cancelledRow);
    EXPECT_EQ(cancelledRow->list->headStyle(cancelledRow->index).color, QColor::fromRgba(0xFFD8434E))
        << "a cancelled visit in red";
    // The other visit was left alone and must keep the plain colour and the closed wording, which
    // shows that the change reached only the cancelled row.
    const auto closedRow = row(stored[0].Id);
    ASSERT_TRUE(closedRow);
    EXPECT_TRUE(head(stored[0].Id).contains(L::t("med.vClosed")));
    EXPECT_EQ(closedRow->list->headStyle(closedRow->index).color, C::ink());
    EXPECT_EQ(closedRow->list->row(closedRow->index).facts, "Omar Haddad");
    EXPECT_EQ(closedRow->label, head(stored[0].Id) + "\nOmar Haddad") << "read as today's row was";
    showCard("visits");
    pictureAll("visits-card");
}

TEST_F(PatientUiTest, OnlyAUserWhoTreatsGetsTheNewVisitButtonAndItOpensAFreshVisit) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    for (bool treats : {false, true}) {
        SCOPED_TRACE(treats);
        // Copies the current settings and changes one flag, leaving the rest as sign-in set them.
        // It is done before the editor opens, so the visits card is built with it.
        AppSession::setMed([&] {
            MedEssentials m = AppSession::med();
            m.canTreat = treats;
            return m;
        }());
        PatientPage* editor = openEditor(rana.Id);
        ASSERT_TRUE(cardOpen("visits"));
        EXPECT_EQ(find("newVisit") != nullptr, treats);
        if (!treats) {
            nav->pop();
            continue;
        }
        tapKey("newVisit");
        VisitPage* visit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (visit = qobject_cast<VisitPage*>(nav->top())) != nullptr; }));
        ASSERT_TRUE(waitFor([visit] { return !visit->loading(); }));
        EXPECT_EQ(visit->visit().PatientId, rana.Id);
        EXPECT_EQ(visit->visit().Status, 0);
        // Opening a new visit must not write it, so that a user who goes straight back leaves no
        // empty visit in the file.
        EXPECT_TRUE(testing_support::run(MedStore::visitsForPatient(rana.Id)).isEmpty())
            << "nothing stored yet";
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
    }
}

// Each test is one row, made from all its results. For HbA1c the newest value is 6.4 with flag H,
// shown with an up arrow in amber, and the trend points up from 5.8. Potassium falls from 3.2 to
// 2.4 and its flag LL gives the danger colour.
TEST_F(PatientUiTest, TheLabCardShowsEachTestsNewestValueWithItsFlagAndTrend) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    auto db = testing_support::run(LocalStore::db());
    // Two results of HbA1c (5.8, then 6.4 flagged high) and one of potassium (low, then critically low).
    const QList<std::tuple<QString, QString, QString>> results{
        {"r1", "2026-12-01T09:00:00",
         R"({"v":[{"n":"خضاب سكري","ne":"HbA1c","u":"%","v":"5.8","f":""},)"
         R"({"n":"K","u":"mmol/L","v":"3.2","f":"L"}]})"},
        {"r2", "2026-12-10T09:00:00",
         R"({"v":[{"n":"خضاب سكري","ne":"HbA1c","u":"%","v":"6.4","f":"H"},)"
         R"({"n":"K","u":"mmol/L","v":"2.4","f":"LL"}]})"},
    };
    for (const auto& [id, at, lab] : results)
        insertRow(
            *db, "MedResult",
            {{"Id", id}, {"ApptId", "t-" + id}, {"PatientId", rana.Id}, {"CreatedAt", at}, {"Lab", lab}});
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("lab"));
    // The row's key uses the English name "ne" where the result has one; potassium has none and is
    // keyed by "n". The helper gives the list together with the row's index, and a negative index
    // means not found.
    const auto [labs, hba1c] = labSeries("lab-series-HbA1c");
    ASSERT_NE(labs, nullptr);
    ASSERT_GE(hba1c, 0);
    EXPECT_EQ(labs->row(hba1c).value, "6.4 % ↑");
    EXPECT_EQ(labs->valueStyle(hba1c).color, C::amber());
    EXPECT_EQ(labs->row(hba1c).trend, "▲");
    // The local name, the day of the newest result and the number of values, which is 2.
    EXPECT_EQ(labs->row(hba1c).facts, format::joinDot({"خضاب سكري", "2026-12-10", L::f("lab.times", {2})}));
    const int potassium = labs->indexOfKey("lab-series-K");
    ASSERT_GE(potassium, 0);
    EXPECT_EQ(labs->valueStyle(potassium).color, C::danger());
    EXPECT_EQ(labs->row(potassium).trend, "▼");
    // The summary is read with the card folded. Three of the four stored values carry a flag, but
    // only the newest of each test counts, so the number is 2.
    tapKey("fold-lab");
    auto* summary = find("foldCard-lab")->findChild<KitText*>("fold-summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), L::f("lab.offCount", {2}));
}

// The question comes only when the file is new and the user treats. In the two cases without a
// question, yes stays true, so that a question asked by mistake would be accepted and open a visit
// the test notices.
TEST_F(PatientUiTest, AFirstSaveByAUserWhoTreatsOffersAVisitAndYesOpensItInTheEditorsPlace) {
    struct Case {
        const char* why;
        bool canTreat;
        bool stored;
        bool yes;
        bool asked;
    };
    const Case cases[] = {
        {"a new file, yes", true, false, true, true},
        {"a new file, no", true, false, false, true},
        {"a user who does not treat", false, false, true, false},
        {"a stored file", true, true, true, false},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AppSession::setMed([&] {
            MedEssentials m = AppSession::med();
            m.canTreat = c.canTreat;
            return m;
        }());
        // The case's text is part of the name, so onlyPatientNamed finds this case's file among
        // those stored by the earlier ones.
        const QString name = QStringLiteral("Rana %1").arg(c.why);
        std::optional<QString> id;
        if (c.stored) id = storedPatient(name, {{"SY", 1, "01099990000"}}).Id;
        PatientPage* page = openEditor(id);
        QPointer<PatientPage> editor(page);
        if (!c.stored) {
            type("ptName", name);
            // The case's index, padded to four digits, ends the number: case 0 types 01012340000
            // and case 1 types 01012340001. Each has the eleven digits needed and none repeats
            // another file's.
            type("ptIdNumber-0",
                 QStringLiteral("0101234%1").arg(static_cast<int>(&c - cases), 4, 10, QChar('0')));
        }
        EXPECT_EQ(save(page, c.yes), "");
        EXPECT_EQ(offered, c.asked ? L::t("med.startVisitAsk") : QString());
        const auto saved = onlyPatientNamed(name);
        ASSERT_TRUE(saved);
        auto* visit = qobject_cast<VisitPage*>(nav->top());
        if (c.asked && c.yes) {
            ASSERT_NE(visit, nullptr);
            ASSERT_TRUE(waitFor([visit] { return !visit->loading(); }));
            EXPECT_EQ(visit->visit().PatientId, saved->Id);
            EXPECT_EQ(visit->visit().Status, 0) << "a new visit";
            // The visit takes the editor's place instead of lying on top of it. That is why a
            // single pop leads back to the home page checked at the end of the loop.
            EXPECT_TRUE(waitFor([&] { return !editor; })) << "the editor made way for the visit";
            nav->pop();
            QCoreApplication::processEvents();
        } else {
            EXPECT_EQ(visit, nullptr);
        }
        EXPECT_EQ(nav->top()->objectName(), "home");
    }
}

TEST_F(PatientUiTest, InQuickModeTheVisitOfferedAfterAFirstSaveIsANewQuickVisit) {
    signIn();
    // Quick mode outlives the page, so it is reset before the test for a known start, and again at
    // the end so that later tests don't open quick visits.
    QuickMode::_reset();
    testing_support::run(QuickMode::set(true));
    PatientPage* page = openEditor();
    type("ptName", "Huda Saleh");
    type("ptIdNumber-0", "01012349999");
    EXPECT_EQ(save(page, true), "");
    EXPECT_EQ(offered, L::t("med.startVisitAsk"));
    const auto saved = onlyPatientNamed("Huda Saleh");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(waitFor([this] { return qobject_cast<QuickVisitPage*>(nav->top()) != nullptr; }));
    auto* quick = qobject_cast<QuickVisitPage*>(nav->top());
    ASSERT_TRUE(waitFor([quick] { return !quick->loading(); }));
    EXPECT_EQ(quick->visit().PatientId, saved->Id);
    EXPECT_FALSE(run(MedStore::getVisit(quick->visit().Id))) << "a new visit, not stored yet";
    nav->pop();
    QCoreApplication::processEvents();
    QuickMode::_reset();
}

// The clock is shifted before sign-in and before the editor opens, and the expected dates come
// from that clock. A page that asked the system for the date would show another day.
TEST_F(PatientUiTest, ANewFilesBirthDateStartsThirtyYearsBeforeTheApplicationClocksDay) {
    const ShiftedClock clock(-400);
    const QDate today = ShiftedClock::today();
    signIn();
    openEditor();
    ASSERT_TRUE(cardOpen("identity"));
    ASSERT_NE(find<OptionalDate>("ptBirth"), nullptr);
    // Counts on from the first of the month because the same day may not exist thirty years
    // earlier. From 29 February 2024 it takes 1 February 1994 plus 28 days, which is 1 March 1994,
    // where building the date directly would give an invalid one.
    EXPECT_EQ(find<OptionalDate>("ptBirth")->dateBox()->text(),
              DateBox::textOf(QDate(today.year() - 30, today.month(), 1).addDays(today.day() - 1)));
    // Nobody is born after the clock's today.
    find<OptionalDate>("ptBirth")->check()->click();
    // The date box can't be tapped until the tick has taken effect, so its range is read only
    // after that. The field is looked up again on each try.
    ASSERT_TRUE(waitFor([this] {
        auto* box = find<OptionalDate>("ptBirth");
        return box && box->dateBox()->tappable();
    }));
    EXPECT_EQ(pickerRange(find<OptionalDate>("ptBirth")->dateBox()).second, today);
}

// A drop-down normally changes its choice when the wheel turns over it, so scrolling a long form
// could alter the blood type unnoticed. Here the wheel must move the page instead, and the saved
// record must still have no blood type.
TEST_F(PatientUiTest, ScrollingTheFormOverTheBloodTypeMovesThePageAndLeavesTheChoice) {
    signIn();
    PatientPage* page = openEditor();
    type("ptName", "Rana Khalil");
    type("ptIdNumber-0", "01012345678");
    auto* blood = find<Picker>("ptBlood");
    ASSERT_NE(blood, nullptr);
    QScrollArea* area = nullptr;
    // Climbs from the picker to the nearest scroll area around it, which is the one expected to
    // move.
    for (QWidget* w = blood->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    // Starts at the top with the drop-down out of focus, so there is room to scroll down and the
    // wheel only passes over a control the user isn't working in.
    area->verticalScrollBar()->setValue(0);
    blood->combo()->clearFocus();
    const int before = area->verticalScrollBar()->value();
    const QPointF at = QPointF(blood->combo()->rect().center());
    for (int notch = 0; notch < 3; ++notch) {
        // An angle of -120 is one notch downwards in Qt. The event is sent to the drop-down itself
        // and reaches the scroll area only if the drop-down lets it through.
        QWheelEvent e(at, QPointF(blood->combo()->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(blood->combo(), &e);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(blood->shown(), 0);
    EXPECT_GT(area->verticalScrollBar()->value(), before);
    EXPECT_EQ(save(page), "");
    const auto saved = onlyPatientNamed("Rana Khalil");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->BloodType, "");
}

TEST_F(PatientUiTest, APhoneOfLettersOrAnArabicNameInEnglishIsRefusedWithTheFieldsMessage) {
    struct Case {
        const char* lang;
        const char* key;
        const char* typed;
        // Also decides which path the loop takes: with a card named, the save must fail and open
        // it; without one, the file must be stored with the phone given next.
        QString card;   // opened by the refusal; empty: saved
        QString phone;  // stored when saved
    };
    // A function and not a ready text, because the message has to be put together in the language
    // each case switches to.
    const auto phoneRefused = [](const char* label) { return L::f("lab.badNumber", {L::t(label)}); };
    signIn();
    // A single letter among digits is enough to refuse a phone, as in 0944 12x 456. Arabic-Indic
    // digits are not letters: they are accepted and stored as 963944123456. The last case leaves
    // the phone blank, which is allowed and stored as empty.
    const Case cases[] = {
        {"en", "ptPhone", "abc", "contact", ""},        {"fr", "ptPhone2", "0944 12x 456", "contact", ""},
        {"ar", "ptNameEn", "رنا خليل", "identity", ""}, {"ar", "ptPhone", "٠٩٤٤ ١٢٣ ٤٥٦", "", "963944123456"},
        {"fr", "ptNameEn", "Rana Khalil", "", ""},
    };
    // Counts only the files stored, and its value ends both the name and the document number:
    // 01012345670 for the first, 01012345671 for the second. Refused cases write nothing, so the
    // next case can use the same number again.
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key + " " + c.typed);
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        // Worked out after the language is set, and empty for a case that must be saved, which is
        // also what save() answers on success.
        const QString refusal = c.card.isEmpty()               ? QString()
                                : QString(c.key) == "ptNameEn" ? L::t("med.nameEnLatin")
                                : QString(c.key) == "ptPhone"  ? phoneRefused("med.phone")
                                                               : phoneRefused("med.phone2");
        PatientPage* page = openEditor();
        const QString name = QStringLiteral("Rana Khalil ") + QString::number(saved);
        type("ptName", name);
        type("ptIdNumber-0", QStringLiteral("0101234567") + QString::number(saved));
        if (!cardOpen("identity")) tapKey("fold-identity");
        if (!cardOpen("contact")) tapKey("fold-contact");
        type(c.key, QString::fromUtf8(c.typed));
        if (!c.card.isEmpty()) tapKey("fold-" + c.card);  // closed, so that the refusal must open it
        EXPECT_EQ(save(page), refusal);
        if (!refusal.isEmpty()) {
            EXPECT_TRUE(cardOpen(c.card));
            EXPECT_EQ(nav->top(), page);
            // The name is unique to the current count, so finding no file under it shows that the
            // refusal wrote nothing even when earlier cases have stored theirs.
            EXPECT_FALSE(onlyPatientNamed(name));
            nav->pop();
            QCoreApplication::processEvents();
            continue;
        }
        ++saved;
        const auto stored = onlyPatientNamed(name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Phone, c.phone);
    }
    testing_support::run(L::setLang(QStringLiteral("ar")));
}
