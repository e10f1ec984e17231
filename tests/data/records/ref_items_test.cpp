// The two entry records of the reference catalogues: reading a catalogue entry and the labels.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/db_fixture.h"
#include "data/records/drug_item.h"
#include "data/records/icd_item.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

TEST(RefItems, DrugEntryTakesTheTextFormOfEachValue) {
    // The number 400 comes out as the text "400", while a null and a missing key both come out as
    // empty text, so a caller can't tell those two apart.
    const DrugItem d = DrugItem::fromJson(OJson::parse(
        R"({"n": "Ibuprofen", "f": "Tablet", "st": 400, "ar": null, "dose": "1 tablet", "freq": "3 times daily",
            "g": ["nsaid"], "ped": true})"));
    EXPECT_EQ(d.name, "Ibuprofen");
    EXPECT_EQ(d.f, "Tablet");
    EXPECT_EQ(d.st, "400");
    EXPECT_EQ(d.ar, "");   // null
    EXPECT_EQ(d.dur, "");  // absent
    EXPECT_EQ(d.dose, "1 tablet");
    EXPECT_EQ(d.freq, "3 times daily");
    EXPECT_EQ(d.g, QStringList{"nsaid"});
}

TEST(RefItems, IcdEntryReadsItsFourKeys) {
    const IcdItem i = IcdItem::fromJson(
        OJson::parse(R"({"c": "K02.1", "en": "Caries of dentine", "s": ["dental", "peds"]})"));
    EXPECT_EQ(i.code, "K02.1");
    EXPECT_EQ(i.en, "Caries of dentine");
    EXPECT_EQ(i.ar, "");
    EXPECT_EQ(i.specialties, (QStringList{"dental", "peds"}));
    // A null list is read as an empty one, unlike the wrongly typed lists in the next test, which
    // throw.
    EXPECT_TRUE(IcdItem::fromJson(OJson::parse(R"({"c": "I10", "s": null})")).specialties.isEmpty());
}

// A single field turns a number into text, but a list does not: one element that isn't a text, or
// a value that isn't an array, refuses the whole entry with JsTypeError.
TEST(RefItems, ListsHoldingAnythingButTextsAreRefused) {
    for (const char* entry : {R"({"c": "I10", "s": ["general", 3]})", R"({"c": "I10", "s": "general"})"})
        EXPECT_THROW(IcdItem::fromJson(OJson::parse(entry)), JsTypeError) << entry;
    for (const char* entry : {R"({"n": "X", "g": [null]})", R"({"n": "X", "g": {"a": "nsaid"}})"})
        EXPECT_THROW(DrugItem::fromJson(OJson::parse(entry)), JsTypeError) << entry;
}

TEST(RefItems, DrugLabelIsTrimmedAtTheEndsOnly) {
    struct Case {
        DrugItem drug;
        const char* label;
    };
    // The label is the first argument, a space, the third, " · " and the second, trimmed once at
    // the end. With no third argument the two spaces around the gap stay, as in "Multivitamin  ·
    // Syrup"; with no second one the trailing space goes but the dot stays. The inner space of "
    // Zinc " survives next to the separator, which gives "Zinc  50 mg ·".
    const Case cases[] = {
        {DrugItem("Amoxicillin", "Capsule", "500 mg"), "Amoxicillin 500 mg · Capsule"},
        {DrugItem("Multivitamin", "Syrup"), "Multivitamin  · Syrup"},
        {DrugItem("Paracetamol"), "Paracetamol  ·"},
        {DrugItem(" Zinc ", "", "50 mg"), "Zinc  50 mg ·"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.drug.label(), QString::fromUtf8(c.label)) << c.label;
}

class RefItemLabels : public DbFolderTest {
  protected:
    void TearDown() override {
        // The language set by a test outlives that test, so it is put back to Arabic before the
        // base class tears down; otherwise later tests would start in French.
        run(L::setLang(QStringLiteral("ar")));
        DbFolderTest::TearDown();
    }
};

TEST_F(RefItemLabels, IcdLabelFollowsTheInterfaceLanguage) {
    const IcdItem both{"I10", "Essential hypertension", u8("ارتفاع ضغط الدم الأساسي"), {"general"}};
    const IcdItem englishOnly{"K21.9", "Gastro-oesophageal reflux", "", {"general"}};
    run(L::setLang(QStringLiteral("ar")));
    // The code and the text are joined by two spaces. Arabic picks the Arabic text and falls back
    // to English when that is empty, while English and a language with no text of its own, such as
    // "fr", both give English.
    EXPECT_EQ(both.label(), u8("I10  ارتفاع ضغط الدم الأساسي"));
    EXPECT_EQ(englishOnly.label(), "K21.9  Gastro-oesophageal reflux");
    run(L::setLang(QStringLiteral("en")));
    EXPECT_EQ(both.label(), "I10  Essential hypertension");
    run(L::setLang(QStringLiteral("fr")));
    EXPECT_EQ(both.label(), "I10  Essential hypertension");
}
