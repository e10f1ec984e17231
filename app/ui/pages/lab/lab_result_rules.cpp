/*
 * Works out the editor's decisions from plain values and strings, leaving dialogs and widgets to
 * the callers. The card and `plan` both go through `live` and `commaDoubt`, so the flag and the
 * doubt shown while typing are the ones used on saving.
 */
#include "ui/pages/lab/lab_result_rules.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"

namespace lab_result {

namespace {

// ASCII, Arabic-Indic and Persian digits, so a comma is judged alike in each of these scripts.
bool isDigitOfAnyScript(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
}

}  // namespace

LabValue live(const LabValue& value, const QString& input) {
    LabValue out = value;
    out.v = value.isText() ? input.trimmed() : Lab::normalizeNumber(input);
    // Must follow the assignment of `v`, since the flag is worked out from the copy's new value.
    out.f = Lab::flagOf(out);
    return out;
}

bool commaDoubt(const LabValue& value, const QString& input) {
    if (value.isText()) return false;
    const QString t = input.trimmed();
    const qsizetype commas = t.count(u',');
    if (commas >= 2) return true;
    if (commas != 1) return false;
    qsizetype digits = 0;
    // Counts only the digits directly after the comma: "1,250.5" gives 3 and is doubtful, while
    // "12,50" gives 2 and "1,2500" gives 4, and neither is.
    for (qsizetype i = t.indexOf(u',') + 1; i < t.size() && isDigitOfAnyScript(t.at(i)); ++i) ++digits;
    return digits == 3;
}

QString readAs(const QString& input) {
    const std::optional<double> n = Lab::number(input);
    return n ? L::f(QStringLiteral("lab.readAs"), {Lab::fmt(*n)}) : L::t(QStringLiteral("lab.readNone"));
}

QString previousLine(const QList<LabEntry>& history, const LabValue& live, const QDateTime& openedAt,
                     const QString& apptId) {
    const std::optional<LabPoint> prev = Lab::previous(history, live.key(), openedAt, apptId);
    if (!prev) return {};
    const LabValue& earlier = prev->second;
    const QString a = earlier.u.isEmpty() ? earlier.v : earlier.v + QLatin1Char(' ') + earlier.u;
    QString line = L::f(QStringLiteral("lab.prev"), {a, format::ymd(prev->first)});
    // Zero adds no arrow.
    const int trend = Lab::trend(live, earlier);
    if (trend > 0) line += QStringLiteral("  \u2191");
    if (trend < 0) line += QStringLiteral("  \u2193");
    return line;
}

QString withPhrase(const QString& note, const QString& phrase) {
    QString kept = note;
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept.isEmpty() ? phrase : kept + QLatin1Char('\n') + phrase;
}

SavePlan plan(const SaveInput& in) {
    SavePlan out;
    QList<LabValue> filled;
    for (const SaveRow& r : in.rows) {
        if (r.input.trimmed().isEmpty()) continue;
        filled << live(r.value, r.input);
        if (commaDoubt(r.value, r.input))
            out.commas << r.value.displayName() + QLatin1Char(' ') + r.input.trimmed() +
                              QStringLiteral(" \u2192 ") + readAs(r.input);
    }
    const QString text = in.note.trimmed();
    const bool usedChanged = UsedItem::encode(in.used) != UsedItem::encode(in.usedStart);
    if (!filled.isEmpty()) {
        out.emptyRows = static_cast<int>(in.rows.size() - filled.size());
        const LabSheet sheet{filled, text};
        // Both sheets are cleaned before they are compared, so differences that `Lab::clean`
        // removes do not count as a change. Changed materials alone are enough for a draft.
        if (in.sheet && Lab::clean(*in.sheet).encode() == Lab::clean(sheet).encode() && !usedChanged)
            return out;
        out.draft = LabDraft{QString(), sheet, in.used};
        return out;
    }
    // Reached only with no value filled in: materials cannot be saved without a written result.
    if (text.isEmpty() && !in.used.isEmpty()) {
        out.needText = true;
        return out;
    }
    // An unchanged free text gives no draft unless the materials changed. If a sheet was being
    // corrected, its values have all been emptied, so any text counts as new.
    if (text.isEmpty() || (!in.sheet && text == in.text.trimmed() && !usedChanged)) return out;
    // Every row is empty here: four linked tests with only a note written ask about 4.
    out.emptyRows = static_cast<int>(in.rows.size());
    out.draft = LabDraft{text, std::nullopt, in.used};
    return out;
}

}  // namespace lab_result
