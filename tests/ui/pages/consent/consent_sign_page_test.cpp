// The signing page against the stand-in: what is still missing as the signers go, the wording they
// read, the procedure asked whatever the language, the doctor's kept signature and when keeping one
// is offered, and a failed save that keeps everything entered.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <utility>

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "support/async.h"
#include "ui/pages/consent/consent_sign_fixture.h"

namespace {

using testing_support::run;

// The form asks for a doctor, a witness and a procedure, so the untouched page lists six items.
// The test then removes them one by one, and Save becomes tappable only when the list is empty.
TEST_F(ConsentSignTest, MissingItemsFollowTheSignersUntilSaveIsOffered) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentSignPage* page = openSign(p, form(true, true, true));
    // The whole line is compared, so the order of the items counts too. They are joined with the
    // Arabic comma U+060C and a space even though the interface is English.
    EXPECT_EQ(missingLine(),
              "Still missing: Procedure\u060C I have read and understood the text above\u060C Patient's "
              "signature\u060C Doctor's signature\u060C Witness's name\u060C Witness's signature");
    EXPECT_FALSE(saveEnabled());

    // A guardian adds a name to the list, placed before the read item, and signs on the patient's
    // own pad. That is why the caption checked below is the one of consentPadPatient.
    tick(QStringLiteral("consentGuardian"));
    EXPECT_TRUE(missingLine().contains("Guardian's name\u060C I have read")) << missingLine().toStdString();
    EXPECT_TRUE(missingLine().contains("Guardian's signature")) << missingLine().toStdString();
    typeInto(page, QStringLiteral("consentGuardianName"), QStringLiteral("Samir Khalil"));
    EXPECT_EQ(captionOf(QStringLiteral("consentPadPatient")), "Samir Khalil");
    // Unticking gives the pad back to the patient and drops the guardian's items, although a
    // guardian's name was already typed. The exact list further down would show a leftover.
    tick(QStringLiteral("consentGuardian"), false);
    EXPECT_EQ(captionOf(QStringLiteral("consentPadPatient")), "Rana Khalil");

    typeInto(page, QStringLiteral("consentProc"), QStringLiteral("Extraction"));
    tick(QStringLiteral("consentRead"));
    // This stroke runs from x 40 to x 60, so its 20 of ink stays under the limit of 24 and the
    // signature still counts as missing.
    draw(QStringLiteral("consentPadPatient"), 20);
    EXPECT_TRUE(missingLine().contains("Patient's signature")) << "ink under 24 is no signature";
    // The short stroke is still in the pad. This one lies 20 lower and is 60 long, which passes
    // the limit by itself.
    draw(QStringLiteral("consentPadPatient"), 60, 80);
    draw(QStringLiteral("consentPadDoctor"), 60);
    typeInto(page, QStringLiteral("consentWitnessName"), QStringLiteral("Huda"));
    EXPECT_EQ(missingLine(), "Still missing: Witness's signature");
    EXPECT_FALSE(saveEnabled());
    draw(QStringLiteral("consentPadWitness"), 60);
    // missingLine() gives an empty string both for a hidden line and for one without text, so the
    // Save button is checked as well.
    EXPECT_EQ(missingLine(), "");
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(captionOf(QStringLiteral("consentPadWitness")), "Huda");
}

// The form itself does not ask for a procedure here. The field has to appear because the text
// holds the placeholder, and the patient's name carries markup to show where escaping takes place.
TEST_F(ConsentSignTest, ThePlaceholdersAreFilledAndUnknownOnesStayAsTyped) {
    signIn();
    MedPatient p = storedPatient(QStringLiteral("Rana <b>Khalil</b>"));
    ConsentForm f = form(false, false, false);
    // Four of these names are known and [Foo] is not. "[  procedure ]" has inner spaces and a
    // small letter and must still match. A known name without a value, such as the file number
    // here, turns into eight underscores, while [Foo] stays as written.
    f.textEn = QStringLiteral("[Patient name] · [Foo] · [File number] · [  procedure ] · [Clinic]");
    ConsentSignPage* page = openSign(p, f);
    ASSERT_EQ(page->language(), 1) << "the English interface signs in English when the form has it";
    EXPECT_EQ(page->filledText(),
              "Rana <b>Khalil</b> · [Foo] · ________ · ________ · " + AppSession::med().clinic.name);
    // filledText() holds the plain wording, while the label holds markup, so the same name appears
    // as "<b>" in the first and as "&lt;b&gt;" in the second. Without the escaping, a name could
    // change how the consent looks.
    EXPECT_TRUE(shownText().contains("Rana &lt;b&gt;Khalil&lt;/b&gt;")) << "the value is shown as text";
    EXPECT_FALSE(shownText().contains("<b>Khalil")) << shownText().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("consentProc"))) << "the text names the procedure";
    // The outer spaces are trimmed before the value goes into the text: "  Extraction  " is filled
    // in as "Extraction".
    typeInto(page, QStringLiteral("consentProc"), QStringLiteral("  Extraction  "));
    EXPECT_TRUE(page->filledText().contains(" · Extraction · "));

    // This changes the language of the consent, not of the interface. The name and the procedure
    // already entered must carry over into the Arabic wording.
    tapKey(QStringLiteral("consentLangAr"));
    EXPECT_EQ(page->language(), 0);
    EXPECT_EQ(page->title(), QStringLiteral("موافقة على إجراء"));
    EXPECT_TRUE(page->filledText().startsWith(QStringLiteral("أوافق أنا Rana <b>Khalil</b> على Extraction")))
        << page->filledText().toStdString();
}

// The Arabic text has no procedure placeholder and the form does not ask for one, so the English
// text alone brings up the field. The page therefore has to look at both wordings, not just the
// one being read.
TEST_F(ConsentSignTest, AProcedureNamedOnlyInTheEnglishTextIsStillAskedInArabic) {
    signIn();
    // The language is set before the page is built because the page picks its wording when it
    // opens. It is shared by the whole process, so the test ends by setting it back to English.
    run(L::setLang(QStringLiteral("ar")));
    const MedPatient p = storedPatient(QStringLiteral("رنا"));
    ConsentForm f = form(false, false, false);
    f.text = QStringLiteral("أوافق أنا [اسم المريض].");
    ConsentSignPage* page = openSign(p, f);
    EXPECT_EQ(page->language(), 0) << "the Arabic interface opens in Arabic";
    EXPECT_TRUE(shown(QStringLiteral("consentProc")));
    EXPECT_EQ(page->missing().value(0), L::t(QStringLiteral("consent.proc")));
    run(L::setLang(QStringLiteral("en")));
}

TEST_F(ConsentSignTest, TheKeptSignatureFillsOnlyAnEmptyDoctorPadAndHidesTheKeepBox) {
    const QString kept = pngUri();
    // The signature is put into the doctor's essentials before signing in, so it belongs to the
    // session by the time the page opens.
    signIn([&kept](OJson& e) { e["signature"] = kept.toStdString(); });
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentSignPage* page = openSign(p, form());
    ASSERT_TRUE(waitFor([page] { return page->keptShown(); }));
    // The bytes are compared, not just the presence of a picture: the pad must hold exactly the
    // PNG inside the data URI. A kept picture also counts as the doctor's signature, so that item
    // leaves the missing list below.
    EXPECT_EQ(page->doctorInk()->image(), SignatureController::pngOfDataUri(kept));
    EXPECT_EQ(captionOf(QStringLiteral("consentPadDoctor")), L::t(QStringLiteral("consent.mySaved")));
    EXPECT_FALSE(shown(QStringLiteral("consentKeepMine")));
    EXPECT_FALSE(page->missing().contains(L::t(QStringLiteral("consent.doctorSign"))));
    picture(QStringLiteral("consent-kept-signature"));
}

// In the demo the kept signature is read from the local database, after the page has opened: a
// doctor who has started drawing by then keeps the drawing.
TEST_F(ConsentSignTest, AKeptSignatureArrivingAfterTheDoctorStartedDrawingNeverReplacesTheDrawing) {
    signIn();
    AppSession::setDemo(true);
    ConsentForms::_reset();
    // An empty optional means the signature was kept. Without this step there would be nothing to
    // arrive late, and the checks below would pass for the wrong reason.
    ASSERT_EQ(run(ConsentForms::saveSignature(pngUri())), std::nullopt);
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // The store's one worker is kept busy, so the page's read of the kept signature is still on its
    // way while the doctor draws.
    QCoro::Task<qint64> holding = LocalStore::current()->scalarInt(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000000) "
                       "SELECT count(*) FROM n"));
    // openSign() is not used because it runs the event loop while waiting for the doctor, and the
    // kept signature could arrive during that wait. The page is put on screen only after the
    // stroke is made.
    auto* page = new ConsentSignPage(p, form(), std::nullopt);
    ASSERT_FALSE(page->keptShown());
    SignatureController* ink = page->doctorInk();
    // The page is not shown yet, so the stroke goes straight to the controller instead of through
    // mouse events. From (10, 10) to (90, 20) is about 80 of ink, well over the limit of 24.
    ink->_down(1, QPointF(10, 10), QSizeF(300, 116));
    ink->_move(1, QPointF(90, 20), QSizeF(300, 116));
    ink->_up(1, [] {});
    // Waiting for the long query frees the worker, so the read of the kept signature can now
    // finish.
    EXPECT_EQ(run(std::move(holding)), 2000000);
    open(page);
    // The right outcome is that nothing changes, and there is no event to wait for. The fixed
    // pause gives the late signature time to arrive before the stroke is checked.
    QTest::qWait(300);
    EXPECT_FALSE(page->keptShown());
    EXPECT_FALSE(ink->showsImage());
    EXPECT_EQ(ink->strokes().size(), 1);
    EXPECT_TRUE(shown(QStringLiteral("consentKeepMine"))) << "the demo keeps it on this device";
    AppSession::setDemo(false);
}

TEST_F(ConsentSignTest, KeepingTheDoctorsSignatureIsOfferedOnlyWhereItCanBeKept) {
    struct Case {
        const char* name;
        int serverBuild;
        bool offline;
        QString doctorUser;
        bool offered;
    };
    // Each later row differs from the first in one respect: the server build, the connection or
    // the signing doctor. A failing row therefore points to its own condition.
    const Case cases[] = {
        {"the doctor, online, a new server", 16, false, {}, true},
        {"a server that keeps no signature", 13, false, {}, false},
        {"offline", 16, true, {}, false},
        {"another doctor signs", 16, false, QStringLiteral("sami"), false},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session's essentials are copied, changed and set again before the page opens. They
        // outlast the round, so every row sets both the build and the offline state.
        MedEssentials med = AppSession::med();
        med.serverBuild = c.serverBuild;
        AppSession::setMed(med);
        AppSession::setOffline(c.offline);
        const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
        ConsentSignPage* page = openSign(p, form(), std::nullopt, c.doctorUser);
        EXPECT_EQ(shown(QStringLiteral("consentKeepMine")), c.offered);
        // In all four cases the doctor still has a pad and still has to sign. Only the offer to
        // keep the signature depends on the row.
        EXPECT_TRUE(padOf(QStringLiteral("consentPadDoctor")));
        EXPECT_TRUE(page->missing().contains("Doctor's signature"));
        AppSession::setOffline(false);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(ConsentSignTest, ADoctorNamedByTheCallerIsLookedUpAndAnUnknownOneStillSigns) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // The name is trimmed and lower-cased before the lookup, so " SAMI " finds the user "sami" and
    // his full name.
    ConsentSignPage* page = openSign(p, form(), std::nullopt, QStringLiteral(" SAMI "));
    ASSERT_TRUE(page->doctor());
    EXPECT_EQ(page->doctor()->user, "sami");
    EXPECT_EQ(page->doctor()->name, "Dr. Sami Haddad");
    nav->pop();
    QCoreApplication::processEvents();
    // An unknown user still resolves to a doctor, but with an empty name and licence. openSign()
    // relies on this, as it waits until doctor() has a value. The empty name then leaves eight
    // underscores where the text says [Doctor].
    page = openSign(p, form(), std::nullopt, QStringLiteral("nobody"));
    EXPECT_EQ(page->doctor()->name, "");
    EXPECT_EQ(page->doctor()->license, "");
    EXPECT_TRUE(page->filledText().endsWith("by ________.")) << page->filledText().toStdString();
    EXPECT_TRUE(page->missing().contains("Doctor's signature"));
}

TEST_F(ConsentSignTest, WhoIsNoDoctorSignsInFrontOfThePatientsUsualDoctor) {
    signIn([](OJson& e) { e["doctor"]["isDoctor"] = false; });
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    MedVisit v;
    v.Id = QStringLiteral("v-usual");
    v.PatientId = p.Id;
    // The visit spells the user with a capital and the page must still resolve it to "sami". The
    // visit is stored before the page opens because the caller names no doctor and the page has to
    // find one from it.
    v.DoctorUser = QStringLiteral("Sami");
    v.VisitDate = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
    run(MedStore::saveVisit(v));
    ConsentSignPage* page = openSign(p, form());
    EXPECT_EQ(page->doctor()->user, "sami");
    EXPECT_EQ(page->doctor()->name, "Dr. Sami Haddad");
    EXPECT_EQ(page->doctor()->license, "L-1001");
    EXPECT_FALSE(shown(QStringLiteral("consentKeepMine"))) << "only the doctor keeps a signature";
}

// Without the host's print view no PDF can be made: the failure is shown and nothing is filed.
TEST_F(ConsentSignTest, AFailedSaveIsToldAndKeepsEverythingEntered) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // No doctor or witness signs, but the text names the procedure, so three things are needed:
    // the procedure, the read box and the patient's signature.
    ConsentSignPage* page = openSign(p, form(false, false, false));
    typeInto(page, QStringLiteral("consentProc"), QStringLiteral("Extraction"));
    tick(QStringLiteral("consentRead"));
    draw(QStringLiteral("consentPadPatient"), 80);
    ASSERT_TRUE(saveEnabled()) << missingLine().toStdString();
    tapKey(QStringLiteral("consentSave"));
    EXPECT_FALSE(answerAlert().isEmpty());
    EXPECT_EQ(nav->top(), page);
    // Leaving the busy state matters as much as the alert. With the ink still there and Save
    // tappable, the user can try again without entering anything twice.
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(saveEnabled());
    EXPECT_FALSE(page->patientInk()->isEmpty());
    EXPECT_TRUE(run(MedStore::attachments(p.Id)).isEmpty());
}

// A new language builds the page again around the signers' ink: what was drawn is still seen, and
// the typed fields' hints read in the new language.
TEST_F(ConsentSignTest, ANewLanguageKeepsTheInkInSightAndRelabelsTheFields) {
    signIn();
    window.resize(1100, 900);
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentSignPage* page = openSign(p, form(true, true, true));
    tick(QStringLiteral("consentGuardian"));
    // The stroke runs from (40, 70) to (160, 70). (100, 70) is its middle and (100, 30) is blank
    // paper, so the two samples tell kept ink from a pad that is dark all over.
    draw(QStringLiteral("consentPadPatient"), 120, 70);
    ASSERT_TRUE(padOf(QStringLiteral("consentPadPatient")));
    ASSERT_TRUE(inkAt(QStringLiteral("consentPadPatient"), QPoint(100, 70)));
    // English comes last so that the test leaves the interface as it found it, which the final
    // check confirms.
    for (const char* lang : {"fr", "ar", "en"}) {
        SCOPED_TRACE(lang);
        run(L::setLang(QString::fromLatin1(lang)));
        relabel();
        QTest::qWait(30);
        EXPECT_TRUE(inkAt(QStringLiteral("consentPadPatient"), QPoint(100, 70)));
        EXPECT_FALSE(inkAt(QStringLiteral("consentPadPatient"), QPoint(100, 30)));
        for (const auto& [key, text] : {std::pair{"consentWitnessName", "consent.witnessName"},
                                        std::pair{"consentGuardianName", "consent.guardianName"},
                                        std::pair{"consentGuardianRel", "consent.guardianRel"}}) {
            // The field is looked up again in each language, because a pointer from before the
            // rebuild might belong to a replaced field.
            auto* field = page->findChild<Field*>(QString::fromLatin1(key));
            ASSERT_TRUE(field) << key;
            EXPECT_EQ(field->line()->placeholderText(), L::t(QString::fromLatin1(text))) << key;
        }
    }
    EXPECT_EQ(L::t(QStringLiteral("consent.witnessName")), "Witness's name");
}

TEST_F(ConsentSignTest, TheSigningPageInThreeLanguages) {
    pictureLangs = {"en", "ar", "fr"};
    signIn();
    window.resize(1100, 900);
    MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // These values are set on the local copy handed to the page, so the pictures show a file
    // number and a birth date without another save.
    p.FileNo = 42;
    p.BirthDate = QDateTime(QDate(1990, 5, 4), QTime(0, 0));
    ConsentSignPage* page = openSign(p, form(true, true, true));
    typeInto(page, QStringLiteral("consentProc"), QStringLiteral("Tooth extraction"));
    draw(QStringLiteral("consentPadPatient"), 120, 70);
    picture(QStringLiteral("consent-sign"));
    window.resize(720, 900);
}

}  // namespace
