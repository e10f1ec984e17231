/*
 * Turns a lab test into editable text and turns that text back into a test. LabTestFields::of()
 * writes out a stored test for the form, and check() takes the typed values, either refusing them
 * with a translated message or laying them over a base test. Nothing is stored or sent from here.
 * All checks run before the first write to the base, so a refusal never yields a half-filled test.
 */
#include "ui/pages/lab/lab_test_fields.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "data/records/lab.h"

namespace {

// An absent limit becomes empty text, so it stays distinct from a limit of 0.
QString labFieldNumber(const std::optional<double>& v) {
    return v ? Lab::fmt(*v) : QString();
}

// One row of two limits under its caption.
struct LabLimitRow {
    const char* caption;
    QString low, high;
};

}  // namespace

LabTestFields LabTestFields::of(const LabTest& test) {
    LabTestFields f;
    f.name = test.name;
    f.nameEn = test.nameEn;
    f.grp = test.grp;
    f.unit = test.unit;
    f.normal = test.normal;
    // splitChoices() cuts at this same comma and trims the space after it, so a list whose choices
    // contain no separator comes back unchanged.
    f.choices = test.choices.join(QStringLiteral("\u060C "));
    f.kind = test.kind;
    f.low = labFieldNumber(test.low);
    f.high = labFieldNumber(test.high);
    f.lowF = labFieldNumber(test.lowF);
    f.highF = labFieldNumber(test.highF);
    f.critLow = labFieldNumber(test.critLow);
    f.critHigh = labFieldNumber(test.critHigh);
    f.srv = QSet<long long>(test.srv.begin(), test.srv.end());
    return f;
}

namespace lab_test_fields {

QStringList splitChoices(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,\u060C\r\n]"));
    QStringList out;
    // Adjacent separators give empty pieces: "a, ,b" splits into "a", " " and "b" and yields two
    // choices, and a Windows line break adds just one blank piece.
    for (const QString& piece : text.split(separators))
        if (!piece.trimmed().isEmpty()) out << piece.trimmed();
    return out;
}

LabTestCheck check(const LabTestFields& fields, LabTest base) {
    if (fields.name.trimmed().isEmpty() && fields.nameEn.trimmed().isEmpty())
        return {std::nullopt, L::t(QStringLiteral("lab.needName"))};
    const QList<LabLimitRow> rows{{"lab.rangeMen", fields.low, fields.high},
                                  {"lab.rangeWomen", fields.lowF, fields.highF},
                                  {"lab.crit", fields.critLow, fields.critHigh}};
    if (fields.kind == 0) {
        for (const LabLimitRow& row : rows)
            for (const QString& typed : {row.low, row.high})
                if (!typed.trimmed().isEmpty() && !Lab::number(typed))
                    return {std::nullopt,
                            L::f(QStringLiteral("lab.badNumber"), {L::t(QString::fromLatin1(row.caption))})};
        // Spelling was checked for all rows before any order is compared. A pair with one side
        // missing is open and passes, and equal limits pass too: 5 and 5 is accepted, 7 and 5 is
        // refused.
        for (const LabLimitRow& row : rows) {
            const std::optional<double> low = Lab::number(row.low), high = Lab::number(row.high);
            if (low && high && *low > *high)
                return {std::nullopt, L::t(QStringLiteral("lab.rangeBad")) + QStringLiteral("\n") +
                                          L::t(QString::fromLatin1(row.caption))};
        }
    }
    base.name = fields.name.trimmed();
    base.nameEn = fields.nameEn.trimmed();
    base.grp = fields.grp.trimmed();
    base.unit = fields.unit.trimmed();
    base.normal = fields.normal.trimmed();
    base.kind = fields.kind == 1 ? 1 : 0;
    base.low = Lab::number(fields.low);
    base.high = Lab::number(fields.high);
    base.lowF = Lab::number(fields.lowF);
    base.highF = Lab::number(fields.highF);
    base.critLow = Lab::number(fields.critLow);
    base.critHigh = Lab::number(fields.critHigh);
    base.choices = splitChoices(fields.choices);
    QList<long long> srv(fields.srv.begin(), fields.srv.end());
    // A QSet has no dependable order, so sorting gives the same selection the same list each time.
    std::sort(srv.begin(), srv.end());
    base.srv = srv;
    return {std::move(base), {}};
}

}  // namespace lab_test_fields
