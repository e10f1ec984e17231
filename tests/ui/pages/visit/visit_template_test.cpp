/*
 * Checks the specialty fields of a visit apart from the editor: how a stored text becomes an
 * input, how the input turns back into a value, and how the inputs are written into the visit's
 * JSON. Inputs come from TemplateField::of for a single field or from visit_template::build for a
 * whole template; tests change them as a user would and then read value() or call collect. The
 * obstetric line is worked out from the same inputs.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/visit/visit_template.h"

namespace {

// The template is used without a check, so tpl must name one that exists. An unknown field id
// throws, which GoogleTest reports as a failure of the calling test.
const MedField& fieldOf(const QString& tpl, const QString& id) {
    for (const MedField& f : MedTemplates::byId(tpl)->fields)
        if (f.id == id) return f;
    throw std::runtime_error("no such field");
}

class VisitTemplate : public testing::Test {
  protected:
    // The full texts, whatever an earlier suite left of quick mode's short ones.
    void SetUp() override {
        quickBefore = L::quick();
        L::setQuick(false);
        testing_support::run(L::setLang(QStringLiteral("en")));
    }
    void TearDown() override {
        // The language goes back to a fixed Arabic, whereas quick mode returns to what it was
        // before the test.
        testing_support::run(L::setLang(QStringLiteral("ar")));
        L::setQuick(quickBefore);
    }
    bool quickBefore = false;
};

}  // namespace

TEST_F(VisitTemplate, StoredTextsBecomeInputsAndComeBackAsValues) {
    // Pick 0 is the dash for no choice, so "random", the second real choice, is 2. "bedtime" is
    // none of the three known ones and gets the added place 4. A date that cannot be read leaves
    // hasDate false but keeps its text as the value.
    struct Case {
        const char* name;
        QString tpl, id, stored;
        int pick;
        bool hasDate;
        QString value;
    };
    const Case cases[] = {
        {"known choice", "general", "glucoseWhen", "random", 2, false, "random"},
        {"choice from a newer version is kept", "general", "glucoseWhen", "bedtime", 4, false, "bedtime"},
        {"date", "peds", "vaccineNext", "2027-01-15", 0, true, "2027-01-15"},
        {"unreadable date is kept, unticked", "peds", "vaccineNext", "15/01/2027", 0, false, "15/01/2027"},
        {"number with Arabic-Indic digits", "general", "hba1c", "٧٫٢", 0, false, "7.2"},
        {"text trimmed", "dental", "anesthesia", "  lidocaine ", 0, false, "lidocaine"},
        {"blank", "general", "glucose", "", 0, false, ""},
    };
    for (const Case& c : cases) {
        const TemplateField s = TemplateField::of(fieldOf(c.tpl, c.id), c.stored);
        EXPECT_EQ(s.pick, c.pick) << c.name;
        EXPECT_EQ(s.hasDate, c.hasDate) << c.name;
        EXPECT_EQ(s.value(), c.value) << c.name;
    }
}

TEST_F(VisitTemplate, AKeptChoiceShowsByItsCodeUntilAnotherIsChosen) {
    TemplateField s = TemplateField::of(fieldOf("general", "glucoseWhen"), "bedtime");
    EXPECT_EQ(s.choices(), (QStringList{"—", "Fasting", "Random", "After meal", "bedtime"}));
    // With the pick unchanged, the kept code remains both shown and stored.
    s.touched();
    EXPECT_EQ(s.value(), "bedtime") << "still the one shown";
    s.pick = 1;
    // Now another entry is picked, so touching the field lets the old code go: the list shrinks
    // from five entries to the dash and three choices.
    s.touched();
    EXPECT_EQ(s.value(), "fasting");
    EXPECT_EQ(s.choices().size(), 4);
    s.pick = 0;
    EXPECT_EQ(s.value(), "");

    TemplateField d = TemplateField::of(fieldOf("peds", "vaccineNext"), "someday");
    // The kept text is not on screen for a date, which shows as unticked; after any change it
    // gives way to the blank that is shown.
    d.touched();
    EXPECT_EQ(d.value(), "") << "once changed, what is shown is stored";
}

TEST_F(VisitTemplate, ChoiceWordsFollowTheLanguageWithEnglishForFrench) {
    // Made once while the language is English; the words are looked up again at each call to
    // choices, so they follow the later switches. French has no words of its own here and falls
    // back to English.
    const TemplateField s = TemplateField::of(fieldOf("dental", "gums"), "");
    testing_support::run(L::setLang("fr"));
    EXPECT_EQ(s.choices().value(1), "Healthy");
    testing_support::run(L::setLang("ar"));
    EXPECT_EQ(s.choices().value(1), "سليمة");
}

TEST_F(VisitTemplate, CollectingKeepsOtherTemplatesAndKeysAndDropsBlanks) {
    OJson values = OJson::parse(R"({"f": {"glucose": "140", "gums": "healthy"}, "teeth": {"11": "caries"}})");
    QList<TemplateField> general = visit_template::build(*MedTemplates::byId("general"), values);
    ASSERT_EQ(general.size(), 4);
    EXPECT_EQ(general[0].text, "140");
    // A blanked field loses its key instead of being stored as an empty text.
    general[0].text = "";
    // The decimal comma is stored as a point. "gums" belongs to the dental template and "teeth"
    // lies outside "f", so collecting the general template must leave both alone.
    general[2].text = "6,5";
    visit_template::collect(general, values);
    EXPECT_EQ(values.dump(), R"({"f":{"gums":"healthy","hba1c":"6.5"},"teeth":{"11":"caries"}})");

    OJson broken = OJson::parse(R"({"f": [1, 2]})");
    // Building also repairs its argument: an "f" that is not an object is replaced by an empty
    // one, so that collect can write keys into it.
    visit_template::build(*MedTemplates::byId("eye"), broken);
    EXPECT_EQ(broken.dump(), R"({"f":{}})");
}

TEST_F(VisitTemplate, TheObstetricLineFollowsTheLastPeriod) {
    OJson empty = OJson::object();
    QList<TemplateField> ob = visit_template::build(*MedTemplates::byId("obgyn"), empty);
    const QDate visit(2026, 12, 17);
    EXPECT_EQ(visit_template::obInfo(ob, visit), "") << "not ticked";
    // The date counts only while it is ticked, so both members have to be set.
    ob[0].hasDate = true;
    // 45 days are 6 weeks and 3 days. The last period falls on 2026-11-02, and 280 days later
    // gives an expected delivery on 2027-08-09.
    ob[0].date = visit.addDays(-45);
    EXPECT_EQ(visit_template::obInfo(ob, visit),
              "Expected delivery: " + visit.addDays(-45).addDays(280).toString("yyyy-MM-dd") +
                  " · Gestational age: 6 weeks 3 days");
    // A last period after the visit would give a negative age; it is held at zero.
    ob[0].date = visit.addDays(3);
    EXPECT_TRUE(visit_template::obInfo(ob, visit).endsWith("0 weeks 0 days"));
}
