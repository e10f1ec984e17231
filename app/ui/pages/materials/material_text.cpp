/*
 * Turns a material into its two outward forms, the line shown on the list and the JSON object for
 * saving, branching on the compound flag in both.
 */
#include "ui/pages/materials/material_text.h"

#include <QStringList>

namespace material_text {

namespace {

// Trims each text and drops blanks before joining, so no separator is left dangling.
QString joinFilled(const QStringList& items, const QString& separator) {
    QStringList kept;
    for (const QString& s : items)
        if (const QString t = s.trimmed(); !t.isEmpty()) kept << t;
    return kept.join(separator);
}

std::string materialStr(const QString& s) {
    return s.trimmed().toStdString();
}

}  // namespace

QString detail(const MedMaterial& m) {
    if (m.compound) return m.partsText();
    // The course is joined first and then counts as one item: strength "500 mg", form "tablet",
    // dose "1", no frequency and duration "5 days" give "500 mg · tablet · 1 — 5 days".
    const QString course = joinFilled({m.dose, m.frequency, m.duration}, QStringLiteral(" — "));
    return joinFilled({m.strength, m.form, course}, QStringLiteral(" · "));
}

OJson payload(const MedMaterial& m) {
    OJson parts = OJson::array();
    if (m.compound)
        for (const MedPart& p : m.parts)
            if (!p.name.trimmed().isEmpty())
                parts.push_back({{"Name", materialStr(p.name)},
                                 {"Amount", materialStr(p.amount)},
                                 {"Unit", materialStr(p.unit)}});
    // Every key is written for both kinds; what doesn't apply is sent as an empty string or array.
    OJson o = OJson::object();
    o["Id"] = materialStr(m.id);
    o["Name"] = materialStr(m.name);
    o["Form"] = materialStr(m.form);
    o["Strength"] = m.compound ? std::string() : materialStr(m.strength);
    o["Dose"] = materialStr(m.dose);
    o["Frequency"] = materialStr(m.frequency);
    o["Duration"] = materialStr(m.duration);
    o["Instructions"] = materialStr(m.instructions);
    o["Compound"] = m.compound;
    o["Parts"] = parts;
    o["Base"] = m.compound ? materialStr(m.base) : std::string();
    return o;
}

}  // namespace material_text
