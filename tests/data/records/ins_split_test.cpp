/*
 * Checks how a bill is divided between an insurer and a patient. InsSplit::split takes lines, an
 * optional company, an optional policy, a tax rate and whether prices include the tax, and returns
 * the totals and a state for each line. The first tests cover the integer arithmetic in hundredths
 * and millionths; the later ones add company discounts, rules, shares, caps and tax, with amounts
 * small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/records/ins_split.h"

namespace {

// Sets the two percentages and leaves the rest at its defaults, so a test sees the effect of the
// fixed share, caps or rules it adds itself.
InsCompany company(double sharePct, double discPct = 0) {
    InsCompany c;
    c.id = "c1";
    c.sharePct = sharePct;
    c.discPct = discPct;
    return c;
}

// Takes quantity and price first, while SplitIn starts with srv; the braces put them in the order
// of its fields.
SplitIn line(double qty, double price, double discount = 0, long long srv = 0, int taxClass = 0) {
    return {srv, qty, price, discount, taxClass};
}

// mulDiv gives a * b / c, and halves move away from zero: 5 / 2 = 2.5 gives 3 and -2.5 gives -3. A
// divisor of 0 gives 0. 9000 * 50000 / 1000000 = 450 is 5 % of 90.00 in hundredths. The product
// may exceed 64 bits as long as the quotient fits; a quotient that does not fit stops at the
// nearest limit of the type.
TEST(InsSplitMulDiv, RoundsHalvesAwayFromZeroExactly) {
    struct Case {
        int64_t a, b, c, want;
    } cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {5, 1, -2, -3},
        {-5, -1, 2, 3},
        {0, 7, -3, 0},
        {7, 3, 0, 0},
        {9000, 50000, 1000000, 450},
        // Beyond 2^62: the exact quotient is still found.
        {int64_t(1) << 40, int64_t(1) << 40, int64_t(1) << 30, int64_t(1) << 50},
        {std::numeric_limits<int64_t>::max(), 2, 2, std::numeric_limits<int64_t>::max()},
        {std::numeric_limits<int64_t>::max(), 4, 2, std::numeric_limits<int64_t>::max()},  // saturates
        {std::numeric_limits<int64_t>::min(), 4, 2, std::numeric_limits<int64_t>::min()},  // saturates
    };
    for (const Case& k : cases)
        EXPECT_EQ(InsSplit::mulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

TEST(InsSplitMulDiv, CentsAndPpmRoundAwayFromZero) {
    // 0.125 has an exact binary form, so this is a true half and not one decided by a
    // representation error.
    EXPECT_EQ(InsSplit::cents(0.125), 13);  // 12.5 hundredths
    EXPECT_EQ(InsSplit::cents(-0.125), -13);
    // One percent is 10000 millionths, so 20 gives 200000.
    EXPECT_EQ(InsSplit::ppm(20), 200000);
    EXPECT_EQ(InsSplit::ppm(-2.5), -25000);
}

TEST(InsSplit, WorkedExampleWithExclusiveTax) {
    const InsCompany c = company(20, 10);
    // 100.00 less the company's 10 % is 90.00, and 5 % tax of 4.50 makes 94.50. The patient pays
    // 20 % of that, 18.90, and the company the remaining 75.60, so the tax is shared too.
    const SplitOut out = InsSplit::split({line(1, 100.00)}, &c, nullptr, 5, false);
    EXPECT_DOUBLE_EQ(out.gross, 94.50);
    EXPECT_DOUBLE_EQ(out.insurer, 75.60);
    EXPECT_DOUBLE_EQ(out.patient, 18.90);
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_EQ(out.lines[0].state, 1);
    EXPECT_FALSE(out.anyApproval);
}

TEST(InsSplit, NoLinesAndNoCompany) {
    const InsCompany c = company(20);
    // The cast gives both entries of the braces one type, which the loop needs to deduce its list.
    for (const InsCompany* comp : {static_cast<const InsCompany*>(nullptr), &c}) {
        const SplitOut out = InsSplit::split({}, comp, nullptr, 5, false);
        EXPECT_EQ(out.gross, 0);
        EXPECT_EQ(out.insurer, 0);
        EXPECT_EQ(out.patient, 0);
        EXPECT_TRUE(out.lines.isEmpty());
    }
    // A policy without a company changes nothing: 2 x 10 + 5 = 25 falls on the patient, and the
    // lines get state 0.
    InsCover cover;
    cover.sharePct = 50;
    const SplitOut cash = InsSplit::split({line(2, 10), line(1, 5, 0, 3)}, nullptr, &cover, 0, false);
    EXPECT_DOUBLE_EQ(cash.gross, 25);
    EXPECT_DOUBLE_EQ(cash.patient, 25);
    EXPECT_EQ(cash.insurer, 0);
    for (const SplitLine& l : cash.lines) EXPECT_EQ(l.state, 0);
}

TEST(InsSplit, LineAmountsFloorAtZeroAndRoundTheQuantity) {
    // 10 - 15 and -1 x 10 are both below zero and count as 0, so one line cannot lower the total
    // of the others.
    const SplitOut over = InsSplit::split({line(1, 10, 15), line(-1, 10)}, nullptr, nullptr, 0, false);
    EXPECT_EQ(over.gross, 0);
    // The quantity is rounded to hundredths before it is multiplied; 0.125 x 100 taken directly
    // would give 12.50.
    const SplitOut q = InsSplit::split({line(0.125, 100)}, nullptr, nullptr, 0, false);
    EXPECT_DOUBLE_EQ(q.gross, 13.00);  // 0.125 counts as 0.13
}

TEST(InsSplit, RulesExcludeOrRepriceAndAskForApproval) {
    InsCompany c = company(20, 10);
    // The fields are srv, price, out and appr, in that order. Both rules ask for approval, so the
    // results show where that flag counts.
    InsRule excluded{7, std::nullopt, true, true};
    InsRule priced{8, 50.0, false, true};
    c.rules = {excluded, priced};
    // The third line has srv 0, which no rule names, so the company's general discount of 10 %
    // applies to it.
    const SplitOut out =
        InsSplit::split({line(1, 100, 0, 7), line(1, 100, 10, 8), line(1, 100, 0, 0)}, &c, nullptr, 0, false);
    ASSERT_EQ(out.lines.size(), 3);
    EXPECT_EQ(out.lines[0].state, 2);
    EXPECT_FALSE(out.lines[0].needsApproval);  // an excluded line's approval flag is ignored
    EXPECT_EQ(out.lines[1].state, 1);
    EXPECT_TRUE(out.lines[1].needsApproval);
    EXPECT_EQ(out.lines[2].state, 1);
    EXPECT_TRUE(out.anyApproval);
    // Excluded 100 (own price, no discount) + priced 50 - 10 (no company discount) + free line 90.
    EXPECT_DOUBLE_EQ(out.gross, 230);
    // Covered 130: patient 20 % = 26, company 104; the excluded 100 is the patient's.
    EXPECT_DOUBLE_EQ(out.insurer, 104);
    EXPECT_DOUBLE_EQ(out.patient, 126);
}

TEST(InsSplit, SharesAndCaps) {
    InsCompany fixed = company(0);
    fixed.shareKind = 1;
    // The fixed share of 500 is more than the bill of 300. The patient's part stops at the bill,
    // and the company's stays at 0 instead of going negative.
    fixed.shareFixed = 500;
    SplitOut out = InsSplit::split({line(1, 300)}, &fixed, nullptr, 0, false);
    EXPECT_EQ(out.insurer, 0);
    EXPECT_DOUBLE_EQ(out.patient, 300);

    InsCover cover;
    // 10 % of 300 is 30, in place of the company's fixed 500.
    cover.sharePct = 10;
    out = InsSplit::split({line(1, 300)}, &fixed, &cover, 0, false);  // the policy's share wins
    EXPECT_DOUBLE_EQ(out.patient, 30);
    EXPECT_DOUBLE_EQ(out.insurer, 270);

    InsCompany capped = company(50);
    // A cap of 0 is a real cap and not the same as none: the patient's 50 % would be 100, but is
    // cut to 0, and the company pays all 200.
    capped.shareMax = 0;
    out = InsSplit::split({line(1, 200)}, &capped, nullptr, 0, false);
    EXPECT_DOUBLE_EQ(out.insurer, 200);
    // The cap on the company is applied after the one on the patient's share, so the whole 200
    // goes back to the patient although shareMax is still 0.
    capped.coverMax = 0;
    out = InsSplit::split({line(1, 200)}, &capped, nullptr, 0, false);
    EXPECT_EQ(out.insurer, 0);
    EXPECT_DOUBLE_EQ(out.patient, 200);
    InsCompany coverCap = company(10);
    // The patient's 10 % is 20 and the company's part 180. The cap cuts that to 100, and the other
    // 80 raise the patient's part to 100.
    coverCap.coverMax = 100;
    out = InsSplit::split({line(1, 200)}, &coverCap, nullptr, 0, false);
    EXPECT_DOUBLE_EQ(out.insurer, 100);
    EXPECT_DOUBLE_EQ(out.patient, 100);  // what the cap takes off the company falls on the patient
}

TEST(InsSplit, TaxPerLineOnlyOnStandardClassAndNotWhenIncluded) {
    // 3 x 0.33 at 5 %: each line gains its own rounded tax (1.65 cents -> 2), not the bill's.
    const SplitOut perLine =
        InsSplit::split({line(1, 0.33), line(1, 0.33), line(1, 0.33)}, nullptr, nullptr, 5, false);
    // Each line is 33 + 2 = 35 hundredths, 105 in all. Tax on the sum would be 4.95, rounded to 5,
    // and give 1.04.
    EXPECT_DOUBLE_EQ(perLine.gross, 1.05);
    // Classes 1 and 2 bear no tax; the lines of the other tests use class 0, which does.
    const SplitOut classes =
        InsSplit::split({line(1, 100, 0, 0, 1), line(1, 100, 0, 0, 2)}, nullptr, nullptr, 5, false);
    EXPECT_DOUBLE_EQ(classes.gross, 200);
    // The price already holds the tax, so 100 - 10 stays 90.
    const SplitOut included = InsSplit::split({line(1, 100, 10)}, nullptr, nullptr, 5, true);
    EXPECT_DOUBLE_EQ(included.gross, 90);
}

}  // namespace
