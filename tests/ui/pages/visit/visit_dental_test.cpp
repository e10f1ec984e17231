// The dental chart and treatment plan in a visit's template values: stored rows read into editing
// rows and written back, the plan's totals, tooth states and the done rows the charges take.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/js.h"
#include "support/async.h"
#include "ui/pages/visit/visit_dental.h"

namespace {

// Checks the functions that read and change the dental part of a visit's template values, on JSON
// in memory and without a page. Stored plan entries become rows whose tooth and cost are text,
// collectPlan writes such rows back as plain values, and the totals and done rows are worked out
// from one or the other. Tooth states live beside the plan in an object keyed by tooth number.
// Results are mostly compared as dumped JSON, so the order of keys counts, and English is set
// because procedure names appear in the results.
class VisitDental : public testing::Test {
  protected:
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

// Leaves the procedure at its default, since the totals depend on the cost and the done mark
// alone.
DentalPlanRow dentalRow(const QString& tooth, const QString& cost, bool done) {
    DentalPlanRow r;
    r.tooth = tooth;
    r.cost = cost;
    r.done = done;
    return r;
}

}  // namespace

TEST_F(VisitDental, StoredPlanEntriesBecomeRowsAndAreWrittenBackPlain) {
    struct Case {
        const char* name;
        const char* stored;
        QString tooth, cost;
        int proc;
        bool done;
        const char* written;
    };
    // The table holds twelve procedures at positions 0 to 11, and a code outside it gets position
    // 12, so "laser" survives a save. A missing code becomes position 0, the examination. The cost
    // stays as it was stored while in the row and turns into a number on writing: "٢٥٠" becomes
    // 250 and "free" becomes 0.
    const Case cases[] = {
        {"known procedure, done", R"({"t":"16","p":"filling","c":150000,"d":true})", "16", "150000", 2, true,
         R"({"t":"16","p":"filling","c":150000,"d":true})"},
        {"cost with a fraction", R"({"t":"","p":"scaling","c":120.5,"d":false})", "", "120.5", 1, false,
         R"({"t":"","p":"scaling","c":120.5,"d":false})"},
        {"a code from a newer version is kept", R"({"t":"21","p":"laser","c":80,"d":false})", "21", "80", 12,
         false, R"({"t":"21","p":"laser","c":80,"d":false})"},
        {"done as the text true is not done", R"({"t":"11","p":"crown","c":1,"d":"true"})", "11", "1", 5,
         false, R"({"t":"11","p":"crown","c":1,"d":false})"},
        {"missing entries: an examination of nothing", R"({})", "", "", 0, false,
         R"({"t":"","p":"exam","c":0,"d":false})"},
        {"tooth and cost as numbers and texts", R"({"t":36,"p":"rct","c":"٢٥٠"})", "36", "٢٥٠", 3, false,
         R"({"t":"36","p":"rct","c":250,"d":false})"},
        {"a cost that is no number is stored as 0", R"({"t":"٤٦","p":"xray","c":"free"})", "٤٦", "free", 11,
         false, R"({"t":"46","p":"xray","c":0,"d":false})"},
        {"not an object", R"("filling")", "", "", 0, false, R"({"t":"","p":"exam","c":0,"d":false})"},
    };
    for (const Case& c : cases) {
        OJson values = OJson::object();
        // The entry is wrapped in a list of one. Even an entry that is not an object must give a
        // row, so the size below is 1 in each case.
        values["plan"] = OJson::array({OJson::parse(c.stored)});
        const QList<DentalPlanRow> rows = visit_dental::planRows(values);
        ASSERT_EQ(rows.size(), 1) << c.name;
        EXPECT_EQ(rows[0].tooth, c.tooth) << c.name;
        EXPECT_EQ(rows[0].cost, c.cost) << c.name;
        EXPECT_EQ(rows[0].proc, c.proc) << c.name;
        EXPECT_EQ(rows[0].done, c.done) << c.name;
        // The rows go back unedited, so any difference from the stored entry comes from the
        // writing itself, such as a done mark of "true" as text turning into false.
        visit_dental::collectPlan(rows, values);
        EXPECT_EQ(values["plan"][0].dump(), c.written) << c.name;
    }
}

TEST_F(VisitDental, AVisitWithoutAPlanGetsNoneUntilARowIsAdded) {
    OJson values = OJson::parse(R"({"f":{"gums":"healthy"}})");
    // With no rows and no stored plan the key is not created, so saving leaves such a visit's
    // values as they were.
    visit_dental::collectPlan({}, values);
    EXPECT_EQ(values.dump(), R"({"f":{"gums":"healthy"}})");
    // Once a plan exists, an empty list of rows must overwrite it. If it were skipped as above,
    // the removed row would still be stored.
    visit_dental::collectPlan({DentalPlanRow()}, values);
    visit_dental::collectPlan({}, values);
    EXPECT_EQ(values.dump(), R"({"f":{"gums":"healthy"},"plan":[]})") << "every row removed";
}

TEST_F(VisitDental, AKeptProcedureShowsByItsCodeAndGivesWayWhenAnotherIsChosen) {
    OJson values = OJson::parse(R"({"plan":[{"p":"laser"},{"p":"filling"}]})");
    QList<DentalPlanRow> rows = visit_dental::planRows(values);
    ASSERT_EQ(rows.size(), 2);
    // The twelve known procedures plus the row's own code make 13, with the kept code last, at
    // position 12.
    EXPECT_EQ(rows[0].procedures().size(), 13);
    EXPECT_EQ(rows[0].procedures().first(), "Examination");
    EXPECT_EQ(rows[0].procedures().last(), "laser");
    EXPECT_EQ(rows[1].procedures().size(), 12) << "only a row with a kept code lists it";
    // Choosing another procedure changes the code that would be written but does not discard the
    // kept one, so position 12 still leads back to "laser".
    rows[0].proc = 8;
    EXPECT_EQ(rows[0].code(), "whitening");
    rows[0].proc = 12;
    EXPECT_EQ(rows[0].code(), "laser") << "chosen back before the save";
}

TEST_F(VisitDental, ThePlanTotalsCountEveryRowOrTheDoneOnes) {
    const QList<DentalPlanRow> rows{dentalRow("16", "100", false), dentalRow("", "250", true),
                                    dentalRow("", "no cost", true), dentalRow("21", "٥٠٫٥", true)};
    // The first two rows alone give 100 + 250, of which 250 is done.
    EXPECT_EQ(visit_dental::planTotal(rows.mid(0, 2), false), 350);
    EXPECT_EQ(visit_dental::planTotal(rows.mid(0, 2), true), 250);
    // 100 + 250 + 0 + 50.5 make 400.5, and without the first row, which is not done, 300.5. The
    // sum keeps its fraction here, unlike the total line on the page.
    EXPECT_EQ(visit_dental::planTotal(rows, false), 400.5) << "Arabic-Indic digits count, a text counts 0";
    EXPECT_EQ(visit_dental::planTotal(rows, true), 300.5);
    EXPECT_EQ(visit_dental::planTotal({}, false), 0);
}

TEST_F(VisitDental, AToothStateIsKeptUnderItsNumberAndSoundHasNoKey) {
    OJson values = OJson::parse(R"({"teeth":{"36":"caries","75":"crown"},"f":{"gums":"healthy"}})");
    EXPECT_EQ(visit_dental::toothState(values, 36), "caries");
    EXPECT_EQ(visit_dental::toothState(values, 75), "crown");
    EXPECT_EQ(visit_dental::toothState(values, 11), "sound");
    // Sound is what a missing key means, so setting it removes the key. The new tooth 18 is added
    // after 75.
    visit_dental::setToothState(values, 36, "sound");
    visit_dental::setToothState(values, 18, "extract");
    EXPECT_EQ(values.dump(), R"({"teeth":{"75":"crown","18":"extract"},"f":{"gums":"healthy"}})");

    OJson odd = OJson::parse(R"({"teeth":["36"]})");
    EXPECT_EQ(visit_dental::toothState(odd, 36), "sound");
    visit_dental::setToothState(odd, 46, "filled");
    EXPECT_EQ(odd.dump(), R"({"teeth":{"46":"filled"}})") << "a chart that is not an object starts afresh";
    // Even values that are no object at all are read as sound, so a damaged visit can still be
    // drawn.
    EXPECT_EQ(visit_dental::toothState(OJson::array(), 11), "sound");
}

TEST_F(VisitDental, EachToothAppearsOnceInItsSet) {
    for (bool primary : {false, true}) {
        QList<int> all = visit_dental::upperRow(primary) + visit_dental::lowerRow(primary);
        // Four quarters of five teeth make 20, and four of eight make 32.
        EXPECT_EQ(all.size(), primary ? 20 : 32);
        // Sorting puts equal numbers side by side, which adjacent_find needs to notice a repeated
        // tooth.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << primary;
        // The last digit is the tooth's place in its quarter, so 6 to 8 occur in the permanent set
        // but not in the primary one.
        for (int tooth : all) EXPECT_EQ(tooth % 10 >= 1 && tooth % 10 <= (primary ? 5 : 8), true) << tooth;
    }
}

TEST_F(VisitDental, TheDoneRowsAreTheEntriesDoneExactlyTrue) {
    const OJson values = OJson::parse(R"({"plan":[
        {"t":"16","p":"filling","c":150,"d":true},
        {"t":"17","p":"filling","c":150,"d":false},
        {"t":"","p":"scaling","c":90.5,"d":true},
        {"t":11,"p":"laser","d":true},
        {"t":"12","p":"crown","c":300,"d":"true"},
        {"t":"13","p":"crown","c":300},
        "filling"
    ]})");
    const QList<DentalDoneRow> done = visit_dental::doneRows(values);
    // Three of the seven entries pass. A done mark that is false, missing or the text "true" is
    // left out, and so is the entry that is not an object.
    ASSERT_EQ(done.size(), 3);
    EXPECT_EQ(done[0].text(), "Filling 16");
    EXPECT_EQ(done[0].cost, 150);
    EXPECT_EQ(done[1].text(), "Scaling") << "no tooth, only the name";
    EXPECT_EQ(done[1].cost, 90.5);
    EXPECT_EQ(done[2].text(), "laser 11") << "an unknown code as itself";
    EXPECT_EQ(done[2].code, "laser");
    // The laser entry has no cost and is still listed, with 0, and its tooth given as a number
    // reads as text.
    EXPECT_EQ(done[2].cost, 0);
    // The rows read earlier are used again after the change of language: text() works out the name
    // at each call from the stored code, so the rows need not be read anew.
    testing_support::run(L::setLang(QStringLiteral("ar")));
    EXPECT_EQ(done[0].text(), QString::fromUtf8("حشوة 16"));
    testing_support::run(L::setLang(QStringLiteral("fr")));
    EXPECT_EQ(done[0].text(), "Filling 16") << "English outside Arabic";
    // No plan, a plan that is an object and values that are a list each give no rows, even though
    // the second holds an entry marked done.
    for (const char* plan : {R"({})", R"({"plan":{"0":{"d":true}}})", R"([])"})
        EXPECT_TRUE(visit_dental::doneRows(OJson::parse(plan)).isEmpty()) << plan;
}
