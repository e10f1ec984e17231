// The lab test list's filter and row lines, and the form's reading of what was typed: each as a
// table of cases, in English.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/lab/lab_test_fields.h"
#include "ui/pages/lab/lab_test_rows.h"

namespace {

LabTest labTest(const QString& id, const QString& name, const QString& nameEn, const QString& grp) {
    LabTest t;
    t.id = id;
    t.name = name;
    t.nameEn = nameEn;
    t.grp = grp;
    return t;
}

QStringList idsOf(const QList<LabTest>& tests) {
    QStringList out;
    for (const LabTest& t : tests) out << t.id;
    return out;
}

// This is the smallest form that passes, a number test with both names and no limits. A test that
// changes one field can therefore put the outcome down to that change.
LabTestFields numberFields() {
    LabTestFields f;
    f.name = QStringLiteral("خضاب");
    f.nameEn = QStringLiteral("Hemoglobin");
    return f;
}

class LabTestRulesTest : public ::testing::Test {
  protected:
    // Refusals and row lines are compared in English. The language belongs to the process, not to
    // this fixture, so it is set back afterwards.
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

}  // namespace

TEST_F(LabTestRulesTest, TheFilterKeepsCatalogueOrderAndNeedsTheGroupAndEitherName) {
    // The third test has its Latin name in `name` and no English name, so a search for "hem" has
    // to look at both fields to find it.
    const QList<LabTest> tests{labTest("a", "خضاب", "Hemoglobin", "CBC"), labTest("b", "سكر", "Glucose", ""),
                               labTest("c", "Hematocrit", "", "CBC"),
                               labTest("d", "كولسترول", "HDL hemo", "Lipids")};
    struct Case {
        std::optional<QString> group;
        QString search;
        QStringList shown;
    };
    // An empty option means every group, while an empty string is a group of its own: the tests
    // without one, here just "b". Within CBC, "hemo" finds Hemoglobin but not Hematocrit, and "d"
    // matches the text but is in another group.
    const QList<Case> cases{
        {std::nullopt, "", {"a", "b", "c", "d"}},  {std::nullopt, "   ", {"a", "b", "c", "d"}},
        {std::nullopt, "  HEM ", {"a", "c", "d"}}, {std::nullopt, "سكر", {"b"}},
        {QStringLiteral("CBC"), "", {"a", "c"}},   {QStringLiteral("CBC"), "hemo", {"a"}},
        {QStringLiteral("Lipids"), "glucose", {}}, {QStringLiteral(""), "", {"b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(lab_test_rows::filtered(tests, c.group, c.search)), c.shown)
            << c.group.value_or("<all>").toStdString() << " / " << c.search.toStdString();
}

TEST_F(LabTestRulesTest, ARowShowsTheOtherNameTheGroupOnlyUnderAllTheServicesAndTheRanges) {
    LabTest hb = labTest("a", "خضاب", "Hemoglobin", "CBC");
    hb.unit = "g/dL";
    hb.low = 13;
    hb.high = 17;
    hb.lowF = 12;
    hb.highF = 16;
    hb.srv = {1, 2};
    // The second argument says whether all groups are listed together. Inside one group its name
    // would repeat on each row, so the next call drops it.
    EXPECT_EQ(lab_test_rows::facts(hb, true), "خضاب · CBC · Linked services: 2");
    EXPECT_EQ(lab_test_rows::facts(hb, false), "خضاب · Linked services: 2");
    // The men's limits carry the unit; the women's line below gives its range without repeating
    // it.
    EXPECT_EQ(lab_test_rows::normalLine(hb), "\u206613 – 17\u2069 · g/dL");
    EXPECT_EQ(lab_test_rows::womenLine(hb), "Women: \u206612 – 16\u2069");

    LabTest same = labTest("b", "Glucose", "Glucose", "");
    // A high without a low is written as "< 100". There is no unit, so the separator must be
    // missing as well.
    same.high = 100;
    // Both names are equal, and there is no group and no linked service, so nothing is left to
    // show and no stray separator may appear.
    EXPECT_EQ(lab_test_rows::facts(same, true), "");
    EXPECT_EQ(lab_test_rows::normalLine(same), "\u2066< 100\u2069");
    // Without limits for women there is no line at all, not an empty "Women:" label.
    EXPECT_EQ(lab_test_rows::womenLine(same), "");

    LabTest text = labTest("c", "Pregnancy", "", "");
    text.kind = 1;
    text.normal = "Negative";
    text.low = 3;  // a text test shows its normal text, whatever limits it carries
    EXPECT_EQ(lab_test_rows::normalLine(text), "Negative");
}

TEST_F(LabTestRulesTest, TheFormRefusesWhatCannotBeSentAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(LabTestFields&)> edit;
        QString refusal;
    };
    const QString bad = "Not a number in: ";
    // In "the first bad field is named" the critical limit is set before the women's low, but the
    // refusal names the women's range: the order of the checks decides, not the order of typing.
    // In the women's case "٢٠" reads as 20 and "<10" as 10, so the low is above the high.
    const QList<Case> cases{
        {"two blank names",
         [](LabTestFields& f) {
             f.name = "  ";
             f.nameEn = " ";
         },
         "Type the test's name."},
        {"letters in the men's low", [](LabTestFields& f) { f.low = "abc"; },
         bad + "Normal range (men, or everyone)"},
        {"letters in the women's high", [](LabTestFields& f) { f.highF = "12x"; },
         bad + "Women, if different"},
        {"letters in a critical limit", [](LabTestFields& f) { f.critHigh = "high"; },
         bad + "Critical limits (optional)"},
        {"the first bad field is named",
         [](LabTestFields& f) {
             f.critLow = "x";
             f.lowF = "y";
         },
         bad + "Women, if different"},
        {"men's low above high",
         [](LabTestFields& f) {
             f.low = "20";
             f.high = "10";
         },
         "The low is above the high.\nNormal range (men, or everyone)"},
        {"women's low above high",
         [](LabTestFields& f) {
             f.lowF = "٢٠";
             f.highF = "<10";
         },
         "The low is above the high.\nWomen, if different"},
        {"critical low above high",
         [](LabTestFields& f) {
             f.critLow = "9";
             f.critHigh = "3";
         },
         "The low is above the high.\nCritical limits (optional)"},
    };
    for (const Case& c : cases) {
        // The form is built anew for each case, so one case's bad input cannot cause the next
        // one's refusal.
        LabTestFields f = numberFields();
        c.edit(f);
        const LabTestCheck checked = lab_test_fields::check(f, LabTest{});
        // A refused form yields no test at all, so there is nothing half-read that a caller could
        // send.
        EXPECT_FALSE(checked.test.has_value()) << c.what;
        EXPECT_EQ(checked.refusal, c.refusal) << c.what;
    }
}

TEST_F(LabTestRulesTest, WhatPassesIsTrimmedReadAsNumbersAndSentInTheSaveForm) {
    LabTestFields f = numberFields();
    // One name is enough: the first is blank here, and the English one carries the test.
    f.name = "";
    f.nameEn = "  Hemoglobin ";
    f.grp = " CBC ";
    f.unit = " g/dL ";
    // The sign is dropped and the limit is stored as 5, while the Arabic digits below are read as
    // 12.5.
    f.low = "<5";
    f.high = "١٢٫٥";
    f.highF = "";
    // A QSet has no fixed order. The payload must list the services sorted, as 2, 5, 7, or its
    // text could differ from run to run.
    f.srv = {7, 2, 5};
    LabTest base;
    // The form has no field for the id or the sort position. Both are taken from the base test, so
    // saving an edit keeps them.
    base.id = "t1";
    base.sort = 4;
    const LabTestCheck checked = lab_test_fields::check(f, base);
    ASSERT_TRUE(checked.test) << checked.refusal.toStdString();
    // The whole text is compared, so key order and number format count too. Blank limits are sent
    // as null and not as 0.
    EXPECT_EQ(
        checked.test->payload().dump(),
        R"({"Id":"t1","Name":"","NameEn":"Hemoglobin","Grp":"CBC","Unit":"g/dL","Kind":0,"Low":5.0,)"
        R"("High":12.5,"LowF":null,"HighF":null,"CritLow":null,"CritHigh":null,"Normal":"","Choices":[],)"
        R"("Srv":[2,5,7]})");
    // The sort position is not part of the payload but must survive in the returned test.
    EXPECT_EQ(checked.test->sort, 4);
}

TEST_F(LabTestRulesTest, ATextTestSendsItsHiddenLettersAsNullAndSplitsItsChoices) {
    LabTestFields f = numberFields();
    f.kind = 1;
    f.normal = " Negative ";
    // In a number test these letters would be refused. A text test hides the limits, so the
    // unreadable one becomes null and does not block the save with an error the user cannot see.
    f.highF = "abc";
    f.low = "3";
    // Three separators are mixed here: the Arabic comma, the Latin comma and a line break. The
    // pieces are trimmed, and the empty one after the last comma is dropped.
    f.choices = "a، b,\nc, ";
    const LabTestCheck checked = lab_test_fields::check(f, LabTest{});
    ASSERT_TRUE(checked.test) << checked.refusal.toStdString();
    EXPECT_EQ(checked.test->kind, 1);
    EXPECT_EQ(checked.test->normal, "Negative");
    EXPECT_FALSE(checked.test->highF.has_value());
    // A hidden limit that can be read is kept, so 3 is not lost along with the letters.
    EXPECT_EQ(checked.test->low, 3);
    EXPECT_EQ(checked.test->choices, QStringList({"a", "b", "c"}));
    // Separators with nothing between them give an empty list, not a list of empty choices.
    EXPECT_EQ(lab_test_fields::splitChoices(" , ،\n"), QStringList());
}

TEST_F(LabTestRulesTest, AStoredTestIsWrittenBackIntoTheFields) {
    LabTest t = labTest("t1", "خضاب", "Hemoglobin", "CBC");
    t.low = 12.5;
    t.critHigh = 20;
    t.choices = {"a", "b"};
    t.srv = {3, 1};
    const LabTestFields f = LabTestFields::of(t);
    // A whole limit is written without decimals, so 20 shows as "20", and a missing limit becomes
    // an empty field, not "0".
    EXPECT_EQ(f.low, "12.5");
    EXPECT_EQ(f.high, "");
    EXPECT_EQ(f.critHigh, "20");
    // Choices are joined with the Arabic comma, which `splitChoices` accepts, so writing and
    // reading them back returns the same list.
    EXPECT_EQ(f.choices, "a، b");
    EXPECT_EQ(f.srv, QSet<long long>({1, 3}));
    // Stored values go into the form and back through the check, which proves that opening and
    // saving a test without edits loses nothing.
    const LabTestCheck again = lab_test_fields::check(f, t);
    ASSERT_TRUE(again.test);
    LabTest sorted = t;
    // The one expected difference is the order of the services: stored as 3, 1, they come back
    // sorted as 1, 3.
    sorted.srv = {1, 3};
    EXPECT_EQ(*again.test, sorted);
}
