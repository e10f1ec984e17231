// The charge rows of the visit editor read as charge lines: quantities, prices and discounts as
// typed, blank lines, the total line against what is stored and billed, the comparison key, the
// locking of the rows and the lines the dental plan's done procedures add.
#include <gtest/gtest.h>

#include <optional>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "support/async.h"
#include "ui/pages/visit/visit_charges.h"

namespace {

// Turns typed text into charge rows and checks what the visit_charges functions make of them. Most
// tests walk a table of cases: rows go in as the text left in the fields, and the lines, total,
// key, lock or refusal that come out are held against literal values. The cases are built in
// memory, with no page and no server, so their order does not matter. The two fixtures at the end
// compare worded text, which is why they set English before each test and Arabic after it.
ChargeRow chargeRowOf(QString text, QString qty, QString price, QString discount = {}, long long srvId = 0) {
    ChargeRow r;
    r.srvId = srvId;
    r.text = std::move(text);
    r.qty = std::move(qty);
    r.price = std::move(price);
    r.discount = std::move(discount);
    return r;
}

}  // namespace

// Each field has its own fallback, so one bad field must not spoil the rest of the line: a
// quantity of "abc" becomes 1 and the price of 150 beside it still counts.
TEST(VisitCharges, TypedRowsAreReadAsTheLinesThatAreStoredAndBilled) {
    struct Case {
        const char* name;
        ChargeRow row;
        double qty, price, discount;
    };
    // A quantity that is empty, unreadable, zero or negative becomes 1, while a positive one never
    // falls below a hundredth: 0.004 would round to 0.00 and is read as 0.01. Prices and discounts
    // fall back to 0 instead. A comma counts only where it groups thousands, so "1,500" is 1500
    // but "12,5" is neither 12.5 nor 125, it is 0.
    const Case cases[] = {
        {"as typed", chargeRowOf(" Exam ", "2", "150", "10", 4), 2, 150, 10},
        {"empty quantity", chargeRowOf("Exam", "", "150"), 1, 150, 0},
        {"zero quantity", chargeRowOf("Exam", "0", "150"), 1, 150, 0},
        {"negative quantity", chargeRowOf("Exam", "-2", "150"), 1, 150, 0},
        {"unreadable quantity", chargeRowOf("Exam", "abc", "150"), 1, 150, 0},
        {"tiny quantity", chargeRowOf("Exam", "0.004", "150"), 0.01, 150, 0},
        {"fraction kept", chargeRowOf("Exam", "1.5", "150"), 1.5, 150, 0},
        {"Arabic digits and separator", chargeRowOf("Exam", "٢", "١٢٫٥"), 2, 12.5, 0},
        {"thousands as the screen writes them", chargeRowOf("Exam", "1", "1,500", "1,000"), 1, 1500, 1000},
        {"Arabic thousands", chargeRowOf("Exam", "1", "١٬٥٠٠"), 1, 1500, 0},
        {"a comma that groups no thousands", chargeRowOf("Exam", "1", "12,5"), 1, 0, 0},
        {"price and discount in cents", chargeRowOf("Exam", "1", "10.004", "0.125"), 1, 10, 0.13},
        {"negative price", chargeRowOf("Exam", "1", "-5"), 1, 0, 0},
        {"negative discount", chargeRowOf("Exam", "1", "150", "-5"), 1, 150, 0},
        {"discount beyond the line", chargeRowOf("Exam", "2", "10", "25"), 2, 10, 20},
        {"discount beyond a free line", chargeRowOf("Exam", "1", "", "5"), 1, 0, 0},
        {"discount of the whole line", chargeRowOf("Exam", "2", "10", "20"), 2, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is asserted before the first line is indexed, because read leaves some rows out
        // and an empty list would be read past its end. A failure here ends the test, so the cases
        // after it do not run.
        const QList<MedCharge> read = visit_charges::read({c.row});
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].Text, c.row.text.trimmed());
        EXPECT_EQ(read[0].SrvId, c.row.srvId);
        EXPECT_DOUBLE_EQ(read[0].Qty, c.qty);
        EXPECT_DOUBLE_EQ(read[0].Price, c.price);
        // The discount is rounded to cents (0.125 gives 0.13) and then held between 0 and the
        // worth of the line: 2 at 10 is worth 20, so 25 is cut to 20. An empty price makes the
        // line worth 0, and a discount of 5 on it becomes 0 too.
        EXPECT_DOUBLE_EQ(read[0].Discount, c.discount);
    }
}

TEST(VisitCharges, ARowOfABlankTextIsNeitherStoredNorCounted) {
    // The blank row stands in the middle and has a price, so the test also shows that the lines
    // after it move up. Counting it would give 100 + 40 + 30 = 170 instead of 130.
    const QList<ChargeRow> rows{chargeRowOf("Exam", "1", "100"), chargeRowOf("   ", "1", "40"),
                                chargeRowOf("Dressing", "2", "15")};
    const QList<MedCharge> read = visit_charges::read(rows);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Text, "Exam");
    EXPECT_EQ(read[1].Text, "Dressing");
    EXPECT_DOUBLE_EQ(visit_charges::total(rows), 130);
}

// The total line is what the bill takes: a line whose discount exceeds it takes nothing off the
// others, and an empty quantity counts as the 1 it is stored with.
TEST(VisitCharges, TheTotalLineIsTheTotalOfTheStoredLines) {
    struct Case {
        const char* name;
        QList<ChargeRow> rows;
        double total;
    };
    // In the first case 2 at 10 less a capped discount of 20 is 0, so the total is 100; without
    // the cap it would be 95. The price is rounded before it is multiplied: 0.125 becomes 0.13 and
    // three make 0.39, where rounding the product 0.375 would give 0.38. Likewise two lines of
    // 10.004 make 20, not 20.01.
    const Case cases[] = {
        {"discount beyond its line",
         {chargeRowOf("Dressing", "2", "10", "25"), chargeRowOf("Exam", "1", "100")},
         100},
        {"empty quantity", {chargeRowOf("Exam", "", "100")}, 100},
        {"each price in cents, as the bill's split takes it", {chargeRowOf("Pill", "3", "0.125")}, 0.39},
        {"two lines of 10.004", {chargeRowOf("Exam", "1", "10.004"), chargeRowOf("Exam", "1", "10.004")}, 20},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same number is asked of both ways to the total, from the typed rows and from the
        // lines read out of them. A rounding or capping rule changed in one of them alone would
        // fail here.
        EXPECT_DOUBLE_EQ(visit_charges::total(c.rows), c.total);
        EXPECT_DOUBLE_EQ(MedCharge::totalOf(visit_charges::read(c.rows)), c.total);
    }
}

// The numbers become the texts a user would type: 12.5 keeps its fraction and 150 gets no trailing
// zeros. Any other spelling must still read back to the same number.
TEST(VisitCharges, RowsStartFromTheStoredChargeAndReadBackToIt) {
    MedCharge c;
    c.SrvId = 7;
    c.Text = "Exam";
    c.Qty = 12.5;
    c.Price = 150;
    const ChargeRow row = ChargeRow::of(c);
    EXPECT_EQ(row.qty, "12.5");
    EXPECT_EQ(row.price, "150");
    EXPECT_EQ(row.discount, "") << "no discount shows empty";
    c.Discount = 20;
    EXPECT_EQ(ChargeRow::of(c).discount, "20");
    // The key takes in the five fields of a line, so one comparison covers the whole round trip. A
    // row nobody touched must give the key of the stored charge, or it would pass for a changed
    // one.
    EXPECT_EQ(visit_charges::key(visit_charges::read({ChargeRow::of(c)})), visit_charges::key({c}));
}

TEST(VisitCharges, TheKeyIsEqualForEqualListsOnly) {
    const MedCharge exam{4, "Exam", 1, 150, 0};
    const MedCharge dressing{0, "Dressing", 2, 15, 5};
    // The literal fixes the form of the key: fields joined by semicolons, lines by a bar, in list
    // order, with whole numbers written without decimals.
    EXPECT_EQ(visit_charges::key({exam, dressing}), "4;Exam;1;150;0|0;Dressing;2;15;5");
    EXPECT_EQ(visit_charges::key({exam, dressing}),
              visit_charges::key({MedCharge(exam), MedCharge(dressing)}));
    EXPECT_EQ(visit_charges::key({}), "");
    struct Case {
        const char* name;
        QList<MedCharge> other;
    };
    // Each case differs from the exam and dressing pair in one respect. The text "Exam " with a
    // blank at its end counts as different because the key does not trim; read does that earlier.
    const Case cases[] = {
        {"order", {dressing, exam}},
        {"one less", {exam}},
        {"service", {MedCharge{5, "Exam", 1, 150, 0}, dressing}},
        {"text", {MedCharge{4, "Exam ", 1, 150, 0}, dressing}},
        {"quantity", {MedCharge{4, "Exam", 2, 150, 0}, dressing}},
        {"price", {MedCharge{4, "Exam", 1, 151, 0}, dressing}},
        {"discount", {MedCharge{4, "Exam", 1, 150, 1}, dressing}},
    };
    for (const Case& c : cases)
        EXPECT_NE(visit_charges::key({exam, dressing}), visit_charges::key(c.other)) << c.name;
}

TEST(VisitCharges, RowsAreLockedWhenViewOnlyBilledOrQueued) {
    struct Case {
        const char* name;
        bool viewOnly;
        long long iid;
        bool queued;
        bool locked;
    };
    // Any one of the three grounds is enough. A queued bill has no number yet, so its BillIid is
    // still 0 and the rows would stay open if the number alone were looked at.
    const Case cases[] = {
        {"open", false, 0, false, false},
        {"view only", true, 0, false, true},
        {"billed", false, 12, false, true},
        {"queued, no number yet", false, 0, true, true},
        {"billed and queued", false, 1, true, true},
    };
    for (const Case& c : cases) {
        MedVisit v;
        v.BillIid = c.iid;
        v.BillQueued = c.queued;
        EXPECT_EQ(visit_charges::locked(v, c.viewOnly), c.locked) << c.name;
    }
}

TEST(VisitCharges, AFreeLineTakesTheAnsweredCostOrNone) {
    struct Case {
        std::optional<double> cost;
        double price;
    };
    // A missing cost and a negative one both give a price of 0, so the line is still added, with
    // quantity 1 and no service. The -1 in the message below merely makes a missing cost printable
    // when a check fails.
    for (const Case& c : {Case{75, 75}, Case{12.5, 12.5}, Case{std::nullopt, 0}, Case{-3, 0}}) {
        const MedCharge line = visit_charges::freeLine("  X-ray  ", c.cost);
        EXPECT_EQ(line.Text, "X-ray");
        EXPECT_EQ(line.SrvId, 0);
        EXPECT_DOUBLE_EQ(line.Qty, 1);
        EXPECT_DOUBLE_EQ(line.Price, c.price) << c.cost.value_or(-1);
        EXPECT_DOUBLE_EQ(line.Discount, 0);
    }
}

// The refusal before storing names the first field of a kept row that is typed but is no amount.
class VisitChargesRefusal : public testing::Test {
  protected:
    // The expected refusals are English sentences. TearDown runs even when an ASSERT has failed,
    // so English does not leak into the tests that follow in the same process.
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

TEST_F(VisitChargesRefusal, TheFirstPriceOrDiscountThatIsNoAmountIsNamedWithItsLine) {
    struct Case {
        const char* name;
        QList<ChargeRow> rows;
        std::optional<QString> refusal;
    };
    // An empty optional means no refusal. Rows are taken from the top and the price comes before
    // the discount, so "abc" in both names the cost. An empty field is not a mistake, and neither
    // is a bad quantity, which read turns into 1.
    const Case cases[] = {
        {"all read", {chargeRowOf("Exam", "1", "1,500", "12.5"), chargeRowOf("X-ray", "", "", "")}, {}},
        {"a price in kilos",
         {chargeRowOf("Exam", "1", "150"), chargeRowOf("Dressing", "1", "12 kg")},
         "Cost (Dressing): type an amount such as 50,000 or 12.5."},
        {"a discount badly grouped",
         {chargeRowOf("Exam", "1", "150", "1,50,0")},
         "Discount (Exam): type an amount such as 50,000 or 12.5."},
        {"the price before the discount",
         {chargeRowOf("Exam", "1", "abc", "abc")},
         "Cost (Exam): type an amount such as 50,000 or 12.5."},
        {"a row of no text is not kept", {chargeRowOf("  ", "1", "abc")}, {}},
        {"a quantity is not money", {chargeRowOf("Exam", "abc", "150")}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(visit_charges::misread(c.rows), c.refusal) << c.name;
}

class VisitPlanCharges : public testing::Test {
  protected:
    // The procedure's name becomes the text of the charge, so the language decides both the line
    // and whether it matches a row already there.
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
    static DentalDoneRow done(QString tooth, QString code, double cost) {
        DentalDoneRow d;
        d.tooth = std::move(tooth);
        d.code = std::move(code);
        d.cost = cost;
        return d;
    }
};

TEST_F(VisitPlanCharges, EachDoneProcedureIsChargedOnceUnderItsNameAndTooth) {
    struct Case {
        const char* name;
        QList<DentalDoneRow> done;
        QList<ChargeRow> rows;
        QStringList added;  // "text price"
    };
    // A procedure counts as charged when a row has exactly its text. "Filling 11" at 150 therefore
    // blocks the plan's 120 and keeps its own price, while "Filling 11 " with a blank at the end
    // does not. Lines added in the same call count too, so the second of two equal procedures is
    // dropped.
    const Case cases[] = {
        {"named with the tooth", {done("11", "filling", 120)}, {}, {"Filling 11 120"}},
        {"no tooth gives the name alone", {done("", "crown", 900)}, {}, {"Crown 900"}},
        {"a code not in the table as it is", {done("36", "veneer-x", 50)}, {}, {"veneer-x 36 50"}},
        {"the same procedure and tooth twice",
         {done("11", "filling", 120), done("11", "filling", 120)},
         {},
         {"Filling 11 120"}},
        {"another tooth is another line",
         {done("11", "filling", 120), done("12", "filling", 100)},
         {},
         {"Filling 11 120", "Filling 12 100"}},
        {"already charged", {done("11", "filling", 120)}, {chargeRowOf("Filling 11", "1", "150")}, {}},
        {"a near text is not the same",
         {done("11", "filling", 120)},
         {chargeRowOf("Filling 11 ", "1", "150")},
         {"Filling 11 120"}},
        {"nothing done", {}, {chargeRowOf("Exam", "1", "150")}, {}},
    };
    for (const Case& c : cases) {
        QStringList added;
        for (const MedCharge& line : visit_charges::planLines(c.done, c.rows)) {
            EXPECT_EQ(line.SrvId, 0) << c.name;
            EXPECT_DOUBLE_EQ(line.Qty, 1) << c.name;
            EXPECT_DOUBLE_EQ(line.Discount, 0) << c.name;
            added << line.Text + " " + format::fmtNum(line.Price);
        }
        // Comparing the whole list checks the number of lines and their order along with each text
        // and price.
        EXPECT_EQ(added, c.added) << c.name;
    }
}
