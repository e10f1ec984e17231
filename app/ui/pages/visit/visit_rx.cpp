/*
 * Turns a clinic material, a catalogue drug or an existing line into an Addition: the prescription
 * line plus the name and tags for the allergy check. The check data is kept apart from the line
 * because the line may not show everything that must be checked, such as a compound's parts. The
 * other functions search the materials, spot repeated drugs and make the labels.
 */
#include "ui/pages/visit/visit_rx.h"

#include <QRegularExpression>
#include <algorithm>

namespace visit_rx {

QString heading(const MedRxLine& line) {
    // The dot is added even when the form is empty, so the ends are cleaned afterwards: "Aspirin"
    // with no strength or form becomes "Aspirin  ·" and then "Aspirin".
    static const QRegularExpression ends(QStringLiteral("^[\\s·]+|[\\s·]+$"));
    QString text =
        (line.Drug + QLatin1Char(' ') + line.Strength + QStringLiteral(" · ") + line.Form).trimmed();
    return text.remove(ends);
}

Addition ofMaterial(const MedMaterial& m) {
    const QString parts = m.partsText().trimmed();
    // Kept left to right inside a right-to-left line.
    const QString wrapped = parts.isEmpty() ? QString() : QChar(0x202A) + parts + QChar(0x202C);
    QString instructions = m.instructions;
    if (m.compound) {
        QStringList kept;
        // A compound's parts come before its own instructions, so the length cap below cuts from
        // the end of the instructions first.
        if (!wrapped.trimmed().isEmpty()) kept << wrapped;
        if (!m.instructions.trimmed().isEmpty()) kept << m.instructions;
        instructions = kept.join(QStringLiteral(" — "));
    }
    Addition a;
    a.line.Drug = m.name;
    a.line.Form = m.form;
    a.line.Strength = m.compound ? QString() : m.strength;
    a.line.Dose = m.dose;
    a.line.Frequency = m.frequency;
    a.line.Duration = m.duration;
    a.line.Instructions = instructions.left(kInstructionsMax);
    // The parts join the checked name so that the allergy check can see a compound's ingredients,
    // here without the direction marks.
    a.checkedName = m.compound ? m.name + QLatin1Char(' ') + parts : m.name;
    return a;
}

Addition ofDrug(const DrugItem& d) {
    Addition a;
    a.line.Drug = d.name;
    a.line.Form = d.f;
    a.line.Strength = d.st;
    a.line.Dose = d.dose;
    a.line.Frequency = d.freq;
    a.line.Duration = d.dur;
    a.checkedName = d.name;
    a.tags = d.g;
    return a;
}

Addition ofLine(const MedRxLine& line, const QList<DrugItem>& catalogue) {
    Addition a;
    a.line = line;
    a.checkedName = line.Drug;
    // The first exact name match supplies the tags. With no match they stay empty and the name
    // alone is left to check.
    for (const DrugItem& d : catalogue) {
        if (d.name == line.Drug) {
            a.tags = d.g;
            break;
        }
    }
    return a;
}

QList<MedMaterial> materialsFor(const QList<MedMaterial>& all, const QString& query, int max) {
    const QString q = query.toLower();
    QList<MedMaterial> out;
    for (const MedMaterial& m : all) {
        // Tested before adding, so a max of 0 gives an empty list. An empty query matches each
        // material and yields the first max of them.
        if (out.size() >= max) break;
        if (m.name.toLower().contains(q) || m.partsText().toLower().contains(q)) out << m;
    }
    return out;
}

QString materialLabel(const MedMaterial& m) {
    QString label = QStringLiteral("★ ");
    if (m.compound) label += QStringLiteral("⚗ ");
    label += m.name;
    if (!m.compound) label += QLatin1Char(' ') + m.strength;
    return label.trimmed();
}

bool hasDrug(const QList<MedRxLine>& lines, const QString& drug, const QString& strength) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const MedRxLine& l) { return l.Drug == drug && l.Strength == strength; });
}

QString quickLabel(const MedRxLine& line) {
    return (line.Drug + QLatin1Char(' ') + line.Strength).trimmed();
}

}  // namespace visit_rx
