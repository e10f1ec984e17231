/*
 * Splits the detail rows into consecutive page runs, either by adding estimated row heights until
 * a page's budget is spent or by dividing the budget by one fixed row height. The report footer is
 * fitted last, once the use of the final page is known.
 */
#include "print/designs/report_paging.h"

#include <algorithm>
#include <cmath>

namespace report_paging {

Plan plan(int rowCount, bool roll, const QList<double>& heights, double first, double other, double detail,
          double footer, int maxPages) {
    Plan out;
    if (roll) {
        // A roll is one page of open length, so no row is dropped and the footer is not measured.
        out.pages.append({0, rowCount});
        return out;
    }
    const bool wrapping = !heights.isEmpty();
    int next = 0;
    if (wrapping) {
        while (out.pages.size() < maxPages && (next < rowCount || out.pages.isEmpty())) {
            const bool isFirst = out.pages.isEmpty();
            const double budget = isFirst ? first : other;
            double used = 0;
            int count = 0;
            // The 0.01 mm allowance keeps rounding in the sum from pushing out a row that exactly
            // fits.
            while (next + count < rowCount && used + heights[next + count] <= budget + 0.01)
                used += heights[next + count++];
            // A row taller than a later page still gets that page to itself (and is clipped); on the first
            // page it waits for the next one, which the loop then gives it.
            if (count == 0 && !isFirst && next < rowCount) count = 1;
            out.pages.append({next, count});
            next += count;
        }
    } else {
        const int onFirst = detail > 0 ? std::max(0, static_cast<int>(std::floor(first / detail))) : rowCount;
        // At least one row per later page keeps the loop advancing. With first 214, other 244 and
        // detail 8, 60 rows split as 26, 30 and 4.
        const int onOther = detail > 0 ? std::max(1, static_cast<int>(std::floor(other / detail))) : rowCount;
        while (out.pages.size() < maxPages && (next < rowCount || out.pages.isEmpty())) {
            const int count = std::min(out.pages.isEmpty() ? onFirst : onOther, rowCount - next);
            out.pages.append({next, count});
            next += count;
        }
    }
    out.dropped = rowCount - next;
    if (footer > 0) {
        const Page& last = out.pages.last();
        double used = 0;
        for (int i = last.first; i < last.first + last.count; ++i) used += wrapping ? heights[i] : detail;
        const double space = (out.pages.size() == 1 ? first : other) - used;
        if (footer > space) out.pages.append({next, 0});
    }
    return out;
}

}  // namespace report_paging
