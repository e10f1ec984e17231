#pragma once
// What the lab test list shows: which catalogue tests the search and the group leave, and the lines
// of one row.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/lab_test.h"

namespace lab_test_rows {

// The tests, in catalogue order, of the group (none: every group) whose name or English name holds
// the trimmed search in any letter case.
NUV_APP_EXPORT QList<LabTest> filtered(const QList<LabTest>& tests, const std::optional<QString>& group,
                                       const QString& search);
// Under the title: the other name, the group while every group is shown, the linked services' count;
// blank parts left out, joined by " · ".
NUV_APP_EXPORT QString facts(const LabTest& test, bool showGroup);
// The trailing line: the normal text of a text test or the range for men (or everyone), with the unit.
NUV_APP_EXPORT QString normalLine(const LabTest& test);
// "Women: …" when the test has a range for women (the range isolated left to right); else empty.
NUV_APP_EXPORT QString womenLine(const LabTest& test);

}  // namespace lab_test_rows
