// The shared registry from the patient file: which reply a search uses, the ways to verify the
// patient, a file already here or with another doctor, opening by card, linking a stored file, and
// the refusals that come before any request.
#include "ui/pages/patient/patient_fixture.h"

namespace {

using PatientRegEntry = testing_support::ClinicRegistry::Entry;

// Builds one fixed person whose country and number are the arguments. Both go into the entry's own
// fields and into the record's "Idents", so the document a search matches on is also the one that
// arrives in the form. Tests copy the entry and then set what their case needs, such as localId,
// cardNo or birthYear.
PatientRegEntry patientRegEntry(const QString& country, const QString& number) {
    PatientRegEntry e;
    e.country = country;
    e.number = number;
    e.masked = "R*** K***";
    e.birthYear = 1990;
    e.birthDate = "1990-05-04";
    // These are the last three digits of the phone in the record below (963944123456); the sheet
    // shows them as "(…456)".
    e.phoneHint = "456";
    // The phone test types 111111, which must stay different from this code for its refusal to
    // happen.
    e.code = "246810";
    e.patient = {{"Id", "reg-1"},
                 {"Name", "Rana Khalil"},
                 {"Phone", "963944123456"},
                 {"Country", "SY"},
                 {"Gender", 2},
                 {"BirthDate", "1990-05-04T00:00:00"},
                 {"Idents",
                  {{{"Id", "i1"},
                    {"Country", country.toStdString()},
                    {"IdType", 1},
                    {"Number", number.toStdString()}}}}};
    return e;
}

}  // namespace

class PatientRegistryTest : public PatientUiTest {
  protected:
    // Without sms the sheet offers the birth date alone, so a test of the phone way has to pass
    // true.
    void signInWithRegistry(bool sms = false) {
        signIn([sms](OJson& e) {
            e["registryAllowed"] = true;
            e["smsEnabled"] = sms;
        });
    }
    // The action sheet's entries, as shown.
    QStringList sheetEntries() {
        QStringList out;
        QDialog* sheet = dialog("actionSheet");
        // The marker makes a comparison fail with a readable text, and keeps a sheet that never
        // opened apart from one that has no entries.
        if (!sheet) return {"<no sheet>"};
        // Entries are numbered from 0 and the walk ends at the first number that is not found, so
        // a gap in the numbering would cut the list short.
        for (int i = 0; auto* e = sheet->findChild<QWidget*>(QStringLiteral("sheet-item-%1").arg(i)); ++i)
            out << e->findChild<KitText*>()->text();
        return out;
    }
    // Returns void because ASSERT_NE needs it. A failed assertion leaves this helper but not the
    // calling test, which runs on to its own checks.
    void answerPrompt(const QString& text) {
        QDialog* asking = dialog("prompt");
        ASSERT_NE(asking, nullptr);
        typeInto(asking, "prompt-field", text);
        tapIn(asking, "prompt-ok");
        // Lets the prompt go before the caller looks for the dialog that follows the answer.
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("prompt")); });
    }
};

TEST_F(PatientRegistryTest, TheSecondRowsFoundReplyIsUsedAndTheBirthDateFillsTheForm) {
    signInWithRegistry();
    // The number of the first row, 01099999999, is left out of the registry, so just the second
    // row's search can find someone.
    standIn.registry().add(patientRegEntry("SY", "01012345678"));
    openEditor();
    type("ptIdNumber-0", "01099999999");
    tapKey("patientAddId");
    // Typed with spaces on purpose: the request below must carry 01012345678 without them.
    type("ptIdNumber-1", "0101 234 5678");
    tapKey("patientRegLookup");
    ASSERT_TRUE(waitFor([] { return dialogOpen(QStringLiteral("actionSheet")); }));
    // One request for each filled row, in row order, so the last one belongs to the second row.
    EXPECT_EQ(sent("Med/RegistryLookup").size(), 2);
    EXPECT_EQ(sentFields(sent("Med/RegistryLookup").last()),
              (QStringList{"country=SY", "idType=1", "number=01012345678"}));
    EXPECT_EQ(sheetEntries(), (QStringList{L::t("med.verifyDob")}));  // no messages: no phone way
    tapIn(dialog("actionSheet"), "sheet-item-0");
    answerPrompt("1990-05-04");
    EXPECT_EQ(answerAlert(), L::t("med.regFilled"));
    // The ref is neither the entry's number nor the record's Id "reg-1": it comes from the
    // lookup's reply and ties the reveal to that search.
    EXPECT_EQ(sentFields(sent("Med/RegistryReveal").last()),
              (QStringList{"ref=ref-1", "method=dob", "value=1990-05-04"}));
    EXPECT_EQ(find<Field>("ptName")->text(), "Rana Khalil");
    // The registry's document takes the first row, replacing the 01099999999 typed there.
    EXPECT_EQ(find<Field>("ptIdNumber-0")->text(), "01012345678");
    EXPECT_EQ(patientCount(), 0);  // nothing is written until the user saves
}

TEST_F(PatientRegistryTest, ThePhoneWayNeedsMessagesAndItsCodeIsTypedHidden) {
    signInWithRegistry(true);
    PatientRegEntry e = patientRegEntry("SY", "01012345678");
    // With no birth year known, the sheet's heading shows "?" in its place.
    e.birthYear = 0;
    standIn.registry().add(e);
    openEditor();
    type("ptIdNumber-0", "01012345678");
    tapKey("patientRegLookup");
    QDialog* sheet = dialog("actionSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->findChild<KitText*>()->text().contains(L::f("med.regFound", {"R*** K***", "?"})));
    // The order matters: the birth date is item 0 and the phone is item 1, which is the one tapped
    // next.
    EXPECT_EQ(sheetEntries(), (QStringList{L::t("med.verifyDob"), L::t("med.verifyOtp") + " (…456)"}));
    tapIn(sheet, "sheet-item-1");
    QDialog* asking = dialog("prompt");
    ASSERT_NE(asking, nullptr);
    // The code goes out when the phone way is chosen, before anything is typed into the prompt.
    EXPECT_EQ(standIn.registry().codesSent(), 1);
    EXPECT_EQ(asking->findChild<Field*>("prompt-field")->line()->echoMode(), QLineEdit::Password);
    answerPrompt("111111");
    EXPECT_EQ(answerAlert(), "The check did not match");  // the server's own words
    EXPECT_EQ(sent("Med/RegistryReveal").size(), 1);      // nothing is retried
}

TEST_F(PatientRegistryTest, AFileHereOpensInPlaceAndOneElsewhereIsToldOf) {
    signInWithRegistry();
    const MedPatient here = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    PatientRegEntry known = patientRegEntry("SY", "01012345678");
    // A localId that names a stored file means the patient is already here; the second entry's id
    // matches no stored file, which is how another doctor's patient looks.
    known.localId = here.Id;
    standIn.registry().add(known);
    PatientRegEntry elsewhere = patientRegEntry("SA", "1234567890");
    elsewhere.localId = "not-on-this-device";
    standIn.registry().add(elsewhere);

    PatientPage* page = openEditor();
    // Index 1 picks SA and index 0 picks SY, so the one row is used for both searches in turn.
    choose("ptIdCountry-0", 1);
    type("ptIdNumber-0", "1234567890");
    tapKey("patientRegLookup");
    EXPECT_EQ(answerAlert(), L::t("med.regOtherDoctor"));
    EXPECT_EQ(nav->top(), page);

    choose("ptIdCountry-0", 0);
    type("ptIdNumber-0", "01012345678");
    tapKey("patientRegLookup");
    EXPECT_EQ(answerAlert(), L::t("med.regAlreadyHere"));
    // The stored file opens in a page of its own and loads after it appears, so its Id is compared
    // once loading is over. The null check comes first because the top screen may be of another
    // type.
    ASSERT_TRUE(waitFor([&] {
        auto* top = qobject_cast<PatientPage*>(nav->top());
        return top && top != page && !top->loading() && top->patient().Id == here.Id;
    }));
}

TEST_F(PatientRegistryTest, AStoredFileWhoseDocumentsAreItsOwnIsAlreadyLinked) {
    signInWithRegistry();
    const MedPatient here = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    PatientRegEntry known = patientRegEntry("SY", "01012345678");
    // The entry points back at the very file that is open, unlike the test above, where the search
    // starts from a new file. So the answer is "linked" and no verification is asked for.
    known.localId = here.Id;
    standIn.registry().add(known);
    openEditor(here.Id);
    tapKey("patientRegLookup");
    EXPECT_EQ(answerAlert(), L::t("med.regLinked"));
    EXPECT_FALSE(dialogOpen("actionSheet"));
}

TEST_F(PatientRegistryTest, ACardOpensTheRegistryRecordIntoAStoredFileAndLinksIt) {
    signInWithRegistry();
    const MedPatient here = storedPatient("Rana Khalil");
    PatientRegEntry e = patientRegEntry("SY", "01012345678");
    e.cardNo = "TM-12345-67890";
    e.pin = "135790";
    standIn.registry().add(e);
    // A stored file without documents (a guardian keeps it valid) takes the registry's documents.
    MedPatient withGuardian = testing_support::run(MedStore::get(here.Id)).value();
    // The mother is stored first because the file needs her Id, and the guardian is saved before
    // the editor opens so that the editor reads it.
    const MedPatient mother = storedPatient("Huda Karim", {{"SY", 1, "01099887766"}});
    withGuardian.GuardianId = mother.Id;
    testing_support::run(MedStore::save(withGuardian));
    openEditor(here.Id);
    tapKey("patientRegByCard");
    // The blanks around the card number must be gone from the request checked below.
    answerPrompt(" TM-12345-67890 ");
    QDialog* pin = dialog("prompt");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->findChild<Field*>("prompt-field")->line()->echoMode(), QLineEdit::Password);
    answerPrompt("135790");
    // The stand-in accepts the file and links it, as its documents are in the registry.
    EXPECT_EQ(answerAlert(), L::t("med.regLinkDone"));
    EXPECT_EQ(sentFields(sent("Med/RegistryCard").last()),
              (QStringList{"cardNo=TM-12345-67890", "pin=135790"}));
    // Read from the store and not from the form: opening by card into a stored file writes it at
    // once, while the lookup into a new file waits for the user to save.
    const auto saved = testing_support::run(MedStore::get(here.Id));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Idents.size(), 1);
    EXPECT_EQ(saved->Idents[0].Number, "01012345678");
    // The record's "1990-05-04T00:00:00" is compared by its day alone; the optional is checked
    // first because the file was stored without a birth date being asked for.
    ASSERT_TRUE(saved->BirthDate);
    EXPECT_EQ(saved->BirthDate->date(), QDate(1990, 5, 4));
}

TEST_F(PatientRegistryTest, DemoPendingOfflineAndNoRightAreToldBeforeAnyRequest) {
    struct Case {
        const char* why;
        std::function<void()> set;
        QString said;
    };
    // The order of the cases is part of the test, as each builds on the state the last one left.
    // The right is missing throughout, so "offline" must win over it; offline is then lifted to
    // let "no right" show. Pending wins over the missing right, and demo wins while pending is
    // still set.
    const QList<Case> cases{
        {"offline", [] { AppSession::setOffline(true); }, L::t("med.regOffline")},
        {"no right", [] { AppSession::setOffline(false); }, L::t("med.regNotAllowed")},
        {"pending", [] { AppSession::setPendingReg(true); }, L::t("reg.noServerYet")},
        {"demo", [] { AppSession::setDemo(true); }, L::t("demo.noServer")},
    };
    signIn([](OJson& e) { e["registryAllowed"] = false; });
    openEditor();
    type("ptIdNumber-0", "01012345678");
    for (const Case& c : cases) {
        c.set();
        for (const char* button : {"patientRegLookup", "patientRegByCard"}) {
            tapKey(button);
            EXPECT_EQ(answerAlert(), c.said) << c.why << " " << button;
        }
    }
    // These flags belong to the session and not to this test's objects, so they are put back by
    // hand. Offline was already lifted by the second case.
    AppSession::setDemo(false);
    AppSession::setPendingReg(false);
    EXPECT_EQ(sent("Med/RegistryLookup").size(), 0);
    EXPECT_EQ(sent("Med/RegistryCard").size(), 0);
}

TEST_F(PatientRegistryTest, ALostConnectionTakesTheSessionOfflineWithTheLookupsOwnText) {
    signInWithRegistry();
    openEditor();
    type("ptIdNumber-0", "01012345678");
    // The session is still online when the button is tapped, so the request really goes out and is
    // lost on the way; the test above covers being offline beforehand.
    server.inject("Med/RegistryLookup", {testing_support::ClinicFault::Kind::Drop});
    tapKey("patientRegLookup");
    EXPECT_EQ(answerAlert(), L::t("med.regOffline"));
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(sent("Med/RegistryLookup").size(), 1);
}

TEST_F(PatientRegistryTest, TheCardIssueIsOfferedOnlyForANumberedLinkedFileWhileTheRegistryMayBeUsed) {
    struct Case {
        const char* why;
        long long fileNo;
        int registryState;
        bool allowed;
        bool offered;
    };
    // Each refused case differs from the first in one value, so a failure points at the condition
    // that broke: file number 0, registry state 0 or 2 instead of 1, or the right taken away.
    const Case cases[] = {
        {"numbered and linked", 12, 1, true, true}, {"no file number yet", 0, 1, true, false},
        {"not matched yet", 12, 0, true, false},    {"in conflict", 12, 2, true, false},
        {"no registry right", 12, 1, false, false},
    };
    signInWithRegistry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Changes the right on a copy of the current essentials and sets that back, which keeps
        // the rest of the sign-in as it was for the next case.
        AppSession::setMed([&] {
            MedEssentials m = AppSession::med();
            m.registryAllowed = c.allowed;
            return m;
        }());
        MedPatient p = storedPatient(QStringLiteral("Rana %1").arg(c.why));
        p.FileNo = c.fileNo;
        p.RegistryState = c.registryState;
        // The number and the state are set after the file was first stored, so it has to be saved
        // again before the editor reads it.
        testing_support::run(MedStore::save(p));
        PatientPage* page = openEditor(p.Id);
        EXPECT_EQ(page->findChild<QWidget*>("patientCardIssue") != nullptr, c.offered);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(PatientRegistryTest, ACardIsIssuedOnlyOnlineAndAfterAYes) {
    signInWithRegistry();
    MedPatient p = storedPatient("Rana Khalil");
    p.FileNo = 12;
    p.RegistryState = 1;
    testing_support::run(MedStore::save(p));
    PatientPage* page = openEditor(p.Id);
    // Set after the page is open, so the button is there and the refusal comes from the tap. The
    // first dialog is then the alert and not the question.
    AppSession::setOffline(true);
    tapKey("patientCardIssue");
    EXPECT_EQ(answerAlert(), L::t("med.needNet"));
    AppSession::setOffline(false);
    tapKey("patientCardIssue");
    EXPECT_EQ(answerConfirm(false), L::t("med.cardIssueAsk"));
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->top(), page);
    // Covers both taps so far: the one made offline and the one answered with no.
    EXPECT_EQ(sent("Med/CardIssue").size(), 0);
    // A lost connection takes the session offline and says the card needs one.
    server.inject("Med/CardIssue", {testing_support::ClinicFault::Kind::Drop});
    tapKey("patientCardIssue");
    answerConfirm(true);
    EXPECT_EQ(answerAlert(), L::t("med.needNet"));
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(nav->top(), page);
    EXPECT_TRUE(standIn.registry().cardOf(p.Id).isEmpty());
}
