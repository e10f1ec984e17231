#pragma once
// How a design's detail rows fall onto pages.
#include <QList>

namespace report_paging {

struct Page {
    int first = 0;
    int count = 0;
};

struct Plan {
    QList<Page> pages;  // at least one
    int dropped = 0;    // rows past the last page that may be made
};

// `heights` holds each row's estimated height when wrapping, else is empty; `first` and `other` are
// the detail budgets of the first and later pages, `detail` the fixed row height; `footer` the
// report footer's height, which gets a page of its own when the last page has no room for it.
Plan plan(int rowCount, bool roll, const QList<double>& heights, double first, double other, double detail,
          double footer, int maxPages);

}  // namespace report_paging
