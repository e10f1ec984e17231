// The choices of taking a consent that need no screen: the wording's language, when the procedure is
// asked, the order of what is missing, the filed names and captions.
#include "ui/pages/consent/consent_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"

namespace {

using testing_support::run;

// Checks the consent rules as plain functions, with forms and signing progress filled in by hand
// and no window or server. English is set before each test because many expected texts are English
// wordings, and Arabic is set again afterwards. The tests often change one field of the same form
// or progress and ask again, so later checks in a test build on the earlier ones.
class ConsentRules : public testing::Test {
  protected:
    void SetUp() override { run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { run(L::setLang(QStringLiteral("ar"))); }
};

// Complete in both languages, so a test can blank a single field and see what takes its place.
ConsentForm bilingual() {
    ConsentForm f;
    f.id = QStringLiteral("c1");
    f.title = QStringLiteral("موافقة");
    f.text = QStringLiteral("نص");
    f.titleEn = QStringLiteral("Consent");
    f.textEn = QStringLiteral("Text");
    return f;
}

TEST_F(ConsentRules, TheLanguageStartsInEnglishOnlyOutsideArabicWithEnglishText) {
    ConsentForm f = bilingual();
    // 0 stands for Arabic and 1 for English. The second argument says whether the app is in
    // Arabic.
    EXPECT_EQ(consent_rules::startLanguage(f, true), 0);
    EXPECT_EQ(consent_rules::startLanguage(f, false), 1);
    EXPECT_EQ(consent_rules::titleIn(f, 1), "Consent");
    EXPECT_EQ(consent_rules::textIn(f, 0), QStringLiteral("نص"));
    // Blanks count as no text, so the form starts in Arabic even for an English user. Title and
    // text fall back separately: the English title still stands until it is cleared below.
    f.textEn = QStringLiteral("   ");
    EXPECT_EQ(consent_rules::startLanguage(f, false), 0);
    EXPECT_EQ(consent_rules::textIn(f, 1), QStringLiteral("نص")) << "a blank English text falls back";
    f.titleEn.clear();
    EXPECT_EQ(consent_rules::titleIn(f, 1), QStringLiteral("موافقة"));
}

TEST_F(ConsentRules, TheProcedureIsAskedByTheFormOrByAPlaceholderInEitherText) {
    struct Case {
        const char* name;
        bool askProc;
        QString text, textEn;
        bool needed;
    };
    // Only a known placeholder counts, so [Foo] asks for nothing. Spaces inside the brackets are
    // allowed, and a placeholder in one of the two texts is enough.
    const Case cases[] = {
        {"asked", true, QStringLiteral("x"), {}, true},
        {"not asked, not named", false, QStringLiteral("x [Foo]"), QStringLiteral("y"), false},
        {"named only in English", false, QStringLiteral("نص"), QStringLiteral("Before [ Procedure ]"), true},
        {"named in Arabic", false, QStringLiteral("[الإجراء]"), {}, true},
    };
    for (const Case& c : cases) {
        ConsentForm f;
        f.askProc = c.askProc;
        f.text = c.text;
        f.textEn = c.textEn;
        EXPECT_EQ(consent_rules::needsProcedure(f), c.needed) << c.name;
    }
}

TEST_F(ConsentRules, MissingItemsComeInTheOrderTheSignersAreAskedFor) {
    ConsentForm f;
    f.askProc = true;
    f.doctor = true;
    f.witness = true;
    consent_rules::SignProgress p;
    // With a guardian signing, the guardian's name and signature are asked for in place of the
    // patient's signature. A name or procedure of blanks alone is still missing.
    p.guardianSigns = true;
    p.guardianName = QStringLiteral("  ");
    p.procedure = QStringLiteral(" ");
    EXPECT_EQ(
        consent_rules::missing(f, p),
        QStringList({"Procedure", "Guardian's name", "I have read and understood the text above",
                     "Guardian's signature", "Doctor's signature", "Witness's name", "Witness's signature"}));
    // The items are joined with the Arabic comma, U+060C, even in an English line.
    EXPECT_EQ(consent_rules::missingLine({"A", "B"}), QStringLiteral("Still missing: A\u060C B"));

    // Clears the guardian too, so it is the patient's signature that counts from here on.
    p = {};
    p.procedure = QStringLiteral("Extraction");
    p.read = true;
    p.patientSigned = true;
    p.doctorSigned = true;
    p.witnessName = QStringLiteral("Huda");
    EXPECT_EQ(consent_rules::missing(f, p), QStringList({"Witness's signature"}));
    p.witnessSigned = true;
    EXPECT_TRUE(consent_rules::missing(f, p).isEmpty());
    p.read = false;
    p.patientSigned = false;
    // Without doctor, witness and procedure, two demands remain for this form: the reading mark
    // and the patient's signature.
    f.doctor = f.witness = f.askProc = false;
    EXPECT_EQ(consent_rules::missing(f, p),
              QStringList({"I have read and understood the text above", "Patient's signature"}));
}

TEST_F(ConsentRules, CaptionsAndFileNames) {
    EXPECT_EQ(consent_rules::caption("Consent", "  Extraction "), "Consent · Extraction");
    EXPECT_EQ(consent_rules::caption("Consent", "   "), "Consent");
    // The whole caption is held to 120 characters: 100 of title and 3 of separator leave room for
    // 17 of the 40 in the procedure.
    const QString longCaption = consent_rules::caption(QString(100, u'T'), QString(40, u'p'));
    EXPECT_EQ(longCaption.size(), 120);
    EXPECT_EQ(longCaption, QString(100, u'T') + " · " + QString(17, u'p'));
    // The seconds are dropped, not rounded, so 9:05:59 gives 0905.
    EXPECT_EQ(consent_rules::fileName(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 59))),
              "consent-2026-03-01-0905.pdf");
    // Both kinds of slash end a folder name, whatever system the test runs on.
    EXPECT_EQ(consent_rules::baseName("C:\\Scans\\SCAN.PDF"), "SCAN.PDF");
    EXPECT_EQ(consent_rules::baseName("/home/a/b/photo.jpg"), "photo.jpg");
    EXPECT_EQ(consent_rules::baseName("plain.png"), "plain.png");
    EXPECT_TRUE(consent_rules::isPdfName("SCAN.PDF"));
    // Only the last ending decides, and its case does not matter.
    EXPECT_FALSE(consent_rules::isPdfName("scan.pdf.png"));
}

TEST_F(ConsentRules, TheSignersLineNamesWhoSigns) {
    ConsentForm f;
    f.doctor = false;
    EXPECT_EQ(consent_rules::signersLine(f), "Signs: the patient or guardian");
    f.doctor = f.witness = true;
    EXPECT_EQ(consent_rules::signersLine(f), "Signs: the patient or guardian · The doctor · A witness");
    EXPECT_EQ(consent_rules::catOf(0), 0);
    EXPECT_EQ(consent_rules::catOf(5), 2);
    EXPECT_EQ(consent_rules::catOf(8), 3);
    // The forms c7 and c8 share one icon, while the starter s1 has a different one.
    EXPECT_NE(consent_rules::iconOf("s1"), consent_rules::iconOf("c7"));
    EXPECT_EQ(consent_rules::iconOf("c7"), consent_rules::iconOf("c8"));
}

}  // namespace
