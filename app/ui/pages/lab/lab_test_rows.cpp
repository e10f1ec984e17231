/*
 * Picks the tests a search and a group leave, and composes the text lines of one row, using the
 * model's own texts and joining the parts that are present.
 */
#include "ui/pages/lab/lab_test_rows.h"

#include <QStringList>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/lab.h"

namespace lab_test_rows {

QList<LabTest> filtered(const QList<LabTest>& tests, const std::optional<QString>& group,
                        const QString& search) {
    const QString q = search.trimmed().toLower();
    QList<LabTest> out;
    for (const LabTest& t : tests) {
        // The group has to match exactly, while the search ignores letter case and may hit either
        // name. An empty search excludes nothing.
        if (group && t.grp != *group) continue;
        if (!q.isEmpty() && !t.name.toLower().contains(q) && !t.nameEn.toLower().contains(q)) continue;
        out.append(t);
    }
    return out;
}

QString facts(const LabTest& test, bool showGroup) {
    return format::joinDot(
        {test.toValue(1).subtitle(), showGroup ? test.grp : QString(),
         test.srv.isEmpty() ? QString() : L::f(QStringLiteral("lab.withServices"), {test.srv.size()})});
}

QString normalLine(const LabTest& test) {
    // A text test shows its wording; otherwise the range is formatted from the test's limits.
    const QString normal = test.kind == 1 ? test.normal : Lab::rangeShown(test.toValue(1));
    return format::joinDot({normal, test.unit});
}

QString womenLine(const LabTest& test) {
    // One women's limit is enough for the line to appear.
    if (!test.lowF && !test.highF) return {};
    return L::f(QStringLiteral("lab.womenLine"), {Lab::rangeShown(test.toValue(2))});
}

}  // namespace lab_test_rows
