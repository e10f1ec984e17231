/*
 * Checks the rules for a visit's diagnoses on plain lists, without a screen. Adding, removing and
 * choosing work on the list in place, and a list that is not empty keeps one primary through all
 * of them. Adding also reports whether the entry was taken, which is how duplicates show. The text
 * of a catalogue pick depends on the application's language, so that test sets it first.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/visit/visit_dx.h"

namespace {

QStringList shown(const QList<MedDx>& list) {
    QStringList out;
    for (const MedDx& d : list) out << (d.IsPrimary ? QStringLiteral("*") : QString()) + visit_dx::label(d);
    return out;
}

}  // namespace

TEST(VisitDiagnoses, OnePrimaryKeptThroughAddingRemovingAndChoosing) {
    QList<MedDx> list;
    EXPECT_TRUE(visit_dx::add(list, "I10", "Hypertension", false));
    EXPECT_TRUE(visit_dx::add(list, "E11", "Diabetes", false));
    EXPECT_TRUE(visit_dx::add(list, "", "Tired", false));
    EXPECT_EQ(shown(list), (QStringList{"*I10  Hypertension", "E11  Diabetes", "Tired"}));
    visit_dx::makePrimary(list, 2);
    EXPECT_EQ(shown(list), (QStringList{"I10  Hypertension", "E11  Diabetes", "*Tired"}));
    visit_dx::remove(list, 2);
    EXPECT_EQ(shown(list), (QStringList{"*I10  Hypertension", "E11  Diabetes"})) << "the first takes over";
    // Removing one that is not primary leaves the star where it was.
    visit_dx::remove(list, 1);
    EXPECT_EQ(shown(list), (QStringList{"*I10  Hypertension"}));
    visit_dx::remove(list, 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(VisitDiagnoses, DuplicatesGoByCodeAndFrequentOnesAlsoByTextWithoutCode) {
    struct Case {
        const char* name;
        QString code, text;
        bool sameText;
        bool added;
    };
    // The third value is the same-text rule used for frequent picks. "Tired" with no code is added
    // when typed but refused as a frequent pick, and even the code "R53" does not save it, since a
    // code-less "Tired" is already listed.
    const Case cases[] = {
        {"same code", "I10", "Other text", false, false},
        {"same free text typed", "", "Tired", false, true},
        {"frequent without code, same text", "", "Tired", true, false},
        {"frequent with a code, text of a code-less one", "R53", "Tired", true, false},
        {"new code", "J00", "Cold", false, true},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so an entry added by one cannot turn the next into a
        // duplicate.
        QList<MedDx> list{{"I10", "Hypertension", true}, {"", "Tired", false}};
        EXPECT_EQ(visit_dx::add(list, c.code, c.text, c.sameText), c.added) << c.name;
        EXPECT_EQ(list.size(), c.added ? 3 : 2) << c.name;
        if (c.added) EXPECT_FALSE(list.last().IsPrimary) << c.name;
    }
}

TEST(VisitDiagnoses, ACataloguePickTakesArabicOnlyUnderArabic) {
    IcdItem withArabic{"I10", "Essential hypertension", "ارتفاع ضغط الدم", {}};
    IcdItem englishOnly{"E11", "Type 2 diabetes", "", {}};
    for (const char* lang : {"en", "fr"}) {
        testing_support::run(L::setLang(lang));
        EXPECT_EQ(visit_dx::textOf(withArabic), "Essential hypertension") << lang;
    }
    testing_support::run(L::setLang("ar"));
    EXPECT_EQ(visit_dx::textOf(withArabic), "ارتفاع ضغط الدم");
    // Without an Arabic name the English one is used, even under Arabic.
    EXPECT_EQ(visit_dx::textOf(englishOnly), "Type 2 diabetes");
}
