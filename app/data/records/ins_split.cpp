/*
 * Splits a bill between insurer and patient using whole cents. Each line is priced, discounted and
 * taxed, then added to a covered or an uncovered sum. The patient's share and the caps apply to
 * the covered sum as a whole, and the patient's amount is what the insurer leaves of the total, so
 * both parts add up to the gross.
 */
#include "data/records/ins_split.h"

#include <cmath>
#include <limits>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

int64_t roundAway(double x) {
    const double r = std::round(x);  // std::round rounds halves away from zero
    if (std::isnan(r)) return 0;
    // The bound is 2^63, one above the largest int64_t; casting a value outside the range would be
    // undefined.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// Widening first lets the smallest int64_t, which has no positive counterpart in 64 bits, give
// 2^63.
u128 magnitude(int64_t v) {
    return v < 0 ? u128(0) - u128(static_cast<i128>(v)) : u128(v);
}

}  // namespace

int64_t InsSplit::cents(double x) {
    return roundAway(x * 100);
}
int64_t InsSplit::ppm(double x) {
    return roundAway(x * 10000);
}

int64_t InsSplit::mulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    const u128 ma = magnitude(a), mb = magnitude(b), mc = magnitude(c);
    const bool productNegative = a != 0 && b != 0 && ((a < 0) != (b < 0));
    const bool negative = productNegative != (c < 0);
    // |a*b| < 2^126, so 2*|a*b| + |c| fits in 128 bits.
    const u128 q = (2 * ma * mb + mc) / (2 * mc);
    constexpr u128 maxPos = u128(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (q > maxPos + 1) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(-static_cast<i128>(q));
    }
    if (q > maxPos) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(q);
}

SplitOut InsSplit::split(const QList<SplitIn>& lines, const InsCompany* company, const InsCover* cover,
                         double taxRate, bool pricesIncludeTax) {
    SplitOut out;
    int64_t uncovered = 0, covered = 0;
    const int64_t taxPpm = ppm(taxRate);
    for (const SplitIn& in : lines) {
        const InsRule* rule = nullptr;
        if (company && in.srvId > 0) {
            for (const InsRule& r : company->rules)
                if (r.srv == in.srvId) {
                    // The first rule for a service wins.
                    rule = &r;
                    break;
                }
        }
        // A service without a rule is still covered.
        const int state = !company ? 0 : (rule && rule->out) ? 2 : 1;
        const bool rulePrice = state == 1 && rule && rule->price.has_value();
        const double unit = rulePrice ? *rule->price : in.price;
        // Quantity is in hundredths too, hence the division by 100: 2.5 at 10.00 is 250 * 1000 /
        // 100 = 2500, and a discount of 1.00 leaves 2400.
        int64_t g = mulDiv(cents(in.qty), cents(unit), 100) - cents(in.discount);
        if (g < 0) g = 0;
        // A price set by a rule is final; the general discount applies to the other covered lines.
        // At 10 percent, 2400 becomes 2160.
        if (state == 1 && !rulePrice && company->discPct > 0)
            g = mulDiv(g, 1000000 - ppm(company->discPct), 1000000);
        const int64_t h = in.taxClass == 0 ? taxPpm : 0;
        // Tax comes after the discounts: 15 percent on 2160 adds 324, giving 2484.
        if (h > 0 && !pricesIncludeTax) g += mulDiv(g, h, 1000000);
        SplitLine line;
        line.state = state;
        line.needsApproval = state == 1 && rule && rule->appr;
        out.anyApproval = out.anyApproval || line.needsApproval;
        out.lines.push_back(line);
        (state == 1 ? covered : uncovered) += g;
    }
    out.gross = static_cast<double>(uncovered + covered) / 100;
    if (!company) {
        out.patient = out.gross;
        return out;
    }
    int64_t d;
    // The policy's own percentage goes before the company's terms. A 20 percent share of 2484 is
    // 496.8, rounded to 497, which leaves the insurer 1987.
    if (cover && cover->sharePct)
        d = mulDiv(covered, ppm(*cover->sharePct), 1000000);
    else if (company->shareKind == 1)
        d = std::min(covered, cents(company->shareFixed));
    else
        d = mulDiv(covered, ppm(company->sharePct), 1000000);
    if (company->shareMax && d > cents(*company->shareMax)) d = cents(*company->shareMax);
    int64_t e = covered - d;
    // What this cap takes off the insurer's part falls to the patient through the subtraction
    // below.
    if (company->coverMax && e > cents(*company->coverMax)) e = cents(*company->coverMax);
    if (e < 0) e = 0;
    out.insurer = static_cast<double>(e) / 100;
    out.patient = static_cast<double>(uncovered + covered - e) / 100;
    return out;
}
