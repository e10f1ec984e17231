/*
 * Checks consent forms and the filling of their placeholders. ConsentForm is read from JSON,
 * written back and copied; ConsentFill finds labels in square brackets, maps them to field names
 * and puts in values drawn from a patient. The tests go from single labels to whole texts, and
 * last to the values themselves, whose output feeds fill. The language of the app is shared by the
 * process, so tests that depend on it use the ConsentWords fixture.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/records/consent_fill.h"
#include "data/records/consent_form.h"
#include "data/records/json_text.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

ConsentForm readConsentForm(const char* json) {
    return ConsentForm::fromJs(Js(OJson::parse(json)));
}

// The language outlives a test, so Arabic is set before and after each one; a test that switches
// to English or French does not affect the next.
class ConsentWords : public ::testing::Test {
  protected:
    void SetUp() override { use("ar"); }
    void TearDown() override { use("ar"); }
    static void use(const char* lang) { run(L::setLang(QString::fromLatin1(lang))); }
};

TEST(ConsentForms, MissingSettingsReadAsTheirDefaults) {
    // The keys come in different cases on purpose: "ID" and "Title" are read as well as "text".
    const ConsentForm f = readConsentForm(R"({"ID":"c1","Title":"T","text":"X"})");
    EXPECT_EQ(f.id, "c1");
    EXPECT_EQ(f.title, "T");
    EXPECT_TRUE(f.doctor);
    EXPECT_TRUE(f.askProc);
    EXPECT_TRUE(f.active);
    EXPECT_FALSE(f.witness);
    EXPECT_FALSE(f.autoPrint);
    EXPECT_TRUE(f.stored);

    // A default applies to a missing key alone. Once the key is there, 1, null and the text "true"
    // all read as false, even for askProc and active, which default to true.
    const ConsentForm g =
        readConsentForm(R"({"doctor":false,"askProc":1,"active":null,"witness":true,"autoPrint":"true"})");
    EXPECT_FALSE(g.doctor);
    EXPECT_FALSE(g.askProc);  // only the boolean true counts
    EXPECT_FALSE(g.active);
    EXPECT_TRUE(g.witness);
    EXPECT_FALSE(g.autoPrint);
}

TEST(ConsentForms, JsonKeepsItsKeyOrderAndCopiesAreIndependent) {
    ConsentForm f = readConsentForm(
        R"({"id":"c2","title":"T","text":"X","witness":true,"updatedAt":"2026-03-01T10:00:00"})");
    // The comparison is on text, so it fixes the key order and shows that missing English fields
    // are written as empty strings. stored is not written.
    EXPECT_EQ(
        jsontext::dump(f.toJson()),
        R"({"id":"c2","title":"T","text":"X","titleEn":"","textEn":"","doctor":true,"witness":true,)"
        R"("askProc":true,"autoPrint":false,"active":true,"updatedBy":"","updatedAt":"2026-03-01T10:00:00"})");
    // fromJs sets stored to true and the JSON leaves it out, so a copy made through the JSON alone
    // would not carry this value.
    f.stored = false;
    ConsentForm c = f.copy();
    EXPECT_EQ(c, f);
    c.title = "changed";
    EXPECT_EQ(f.title, "T");
    EXPECT_FALSE(f.hasEnglish());
    // Spaces do not count as English text. With textEn filled in, the form has English even though
    // titleEn is still empty.
    f.textEn = "  ";
    EXPECT_FALSE(f.hasEnglish());
    f.textEn = "Text";
    EXPECT_TRUE(f.hasEnglish());
    EXPECT_FALSE(f.starter());
    // Whether a form is a starter follows from its id: "c2" is not one, "s3" is.
    f.id = "s3";
    EXPECT_TRUE(f.starter());
}

TEST_F(ConsentWords, TheShownTitleIsEnglishOnlyOutsideArabicAndWhenNotBlank) {
    ConsentForm f;
    f.title = u8("موافقة");
    f.titleEn = "Consent";
    EXPECT_EQ(f.shownTitle(), u8("موافقة"));
    use("en");
    EXPECT_EQ(f.shownTitle(), "Consent");
    use("fr");
    // A title of spaces counts as blank, so the reader of another language gets the main title
    // instead of an empty line.
    f.titleEn = "   ";
    EXPECT_EQ(f.shownTitle(), u8("موافقة"));
}

TEST(ConsentPlaceholders, LabelsOfTheThreeLanguagesNameTheirFields) {
    struct Case {
        const char* label;
        // No value means that the label names no known field.
        std::optional<QString> field;
    };
    // Labels match whatever their letter case, and extra spaces are dropped: "  PATIENT    name "
    // is read like "Patient name". The language of the label need not be stated.
    const Case cases[] = {
        {"Patient name", QString("name")},
        {"  PATIENT    name ", QString("name")},
        {"Nom du patient", QString("name")},
        {"اسم المريض", QString("name")},
        {"Acte", QString("proc")},
        {"N° de dossier", QString("file")},
        {"التاريخ", QString("date")},
        {"Favourite colour", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsentFill::fieldOf(u8(c.label)), c.field) << c.label;
    // The number picks the language of the label: 1 gives English, 0 Arabic.
    EXPECT_EQ(ConsentFill::token("proc", 1), "[Procedure]");
    EXPECT_EQ(ConsentFill::token("clinic", 0), u8("[العيادة]"));
    // An unknown field gives an empty label, not an error.
    EXPECT_EQ(ConsentFill::label("nothing", 1), "");
    EXPECT_EQ(ConsentFill::fields().size(), 9);
}

TEST(ConsentPlaceholders, OnlyShortBracketsOnOneLineArePlaceholders) {
    EXPECT_TRUE(ConsentFill::mentionsProc("Before [Acte] begins"));
    EXPECT_TRUE(ConsentFill::mentionsProc(u8("[الإجراء]")));
    EXPECT_FALSE(ConsentFill::mentionsProc("[Patient name] only"));
    EXPECT_FALSE(ConsentFill::mentionsProc("[Proce\ndure]"));
    const ConsentFill::Values values{{"name", "Rana"}};
    // 41 characters between the brackets; the text comes back as it was, brackets included.
    const QString long41 = "[" + QString(41, u'x') + "]";
    EXPECT_EQ(ConsentFill::fill(long41, values), long41);
    // The line break is not treated as a space between the two words, or this would be filled as
    // the patient's name.
    EXPECT_EQ(ConsentFill::fill("[Patient\nname]", values), "[Patient\nname]");
}

TEST(ConsentPlaceholders, FillingPutsTrimmedValuesOrTheBlankMark) {
    // Three cases in one text: a value with spaces around it, a value of spaces, and the clinic,
    // which has no entry. The last two get the blank mark, while a label that names no field stays
    // as written.
    const ConsentFill::Values values{{"name", "  Rana Haddad "}, {"proc", "  "}};
    EXPECT_EQ(ConsentFill::fill("I, [Patient name], agree to [Procedure] [Colour] [Clinic].", values),
              "I, Rana Haddad, agree to ________ [Colour] ________.");

    using Runs = QList<std::pair<QString, bool>>;
    // The flag tells filled text from the form's own words. Two placeholders side by side stay two
    // runs, and the blank mark counts as filled.
    EXPECT_EQ(ConsentFill::runs("[Patient name][Procedure] done", values),
              Runs({{"Rana Haddad", true}, {"________", true}, {" done", false}}));
    // An unknown label joins the text around it, so the result is a single run.
    EXPECT_EQ(ConsentFill::runs("a [Colour] b", values), Runs({{"a [Colour] b", false}}));
    EXPECT_TRUE(ConsentFill::runs("", values).isEmpty());
    // A text that ends in a placeholder has no empty run after it.
    EXPECT_EQ(ConsentFill::runs("x [Patient name]", values), Runs({{"x ", false}, {"Rana Haddad", true}}));
}

TEST_F(ConsentWords, ValuesForAPatientFollowTheConsentLanguage) {
    MedPatient p;
    p.Name = "Rana";
    p.Gender = 2;
    p.FileNo = 0;
    MedPatientIdent blankIdent;
    blankIdent.Number = "  ";
    MedPatientIdent ident;
    ident.Number = " 0123 ";
    // The first number is blank, so the next one is taken, without its spaces.
    p.Idents = {blankIdent, ident};
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 30));
    // The 1 asks for English although the fixture has set the app to Arabic: the consent's
    // language decides, not the app's.
    ConsentFill::Values v = ConsentFill::valuesFor(p, at, "Dr Omar", 1, "Extraction");
    EXPECT_EQ(v.value("sex"), "Female");
    EXPECT_EQ(v.value("id"), "0123");
    // A file number of 0 means none and gives an empty text.
    EXPECT_EQ(v.value("file"), "");
    EXPECT_EQ(v.value("age"), "");
    EXPECT_EQ(v.value("date"), "2026-03-10");
    EXPECT_EQ(v.value("doctor"), "Dr Omar");
    EXPECT_EQ(v.value("proc"), "Extraction");
    v = ConsentFill::valuesFor(p, at, "", 0, "");
    EXPECT_EQ(v.value("sex"), u8("أنثى"));
    // Gender 0 has no word in the form, so the value is empty.
    p.Gender = 0;
    p.FileNo = 12;
    p.Idents.clear();
    v = ConsentFill::valuesFor(p, at, "", 0, "");
    EXPECT_EQ(v.value("sex"), "");
    EXPECT_EQ(v.value("file"), "12");
    EXPECT_EQ(v.value("id"), "");
    // Empty values of a blank patient become blank marks, to be completed by hand on paper.
    EXPECT_EQ(
        ConsentFill::fill("[File number] [ID number]", ConsentFill::valuesFor(MedPatient(), at, "", 1, "")),
        "________ ________");
}

}  // namespace
