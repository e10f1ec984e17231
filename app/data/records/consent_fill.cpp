/*
 * Finds bracketed labels in a consent text and swaps those it recognises for a patient's details.
 * valuesFor gathers the details under field keys, runs cuts the text at each recognised label, and
 * fill joins the pieces back into one string. Recognition goes through fieldOf, which looks a
 * normalised label up in a map built from the localisation table on first use, so one text may mix
 * labels of the three languages.
 */
#include "data/records/consent_fill.h"

#include <QRegularExpression>

#include "core/l10n/l10n.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"

namespace {

const QRegularExpression& consentPlaceholder() {
    // Inner brackets and line breaks are shut out, so "[[Age]]" matches only its inner "[Age]". A
    // label over 40 characters is never taken for a placeholder.
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]\\n]{1,40})\\]"));
    return re;
}

// Both the map's keys and the labels looked up pass through here; normalising one side differently
// would break the match.
QString labelKey(const QString& label) {
    return label.trimmed().toLower().simplified();
}

const QString& consentLangCode(int language) {
    static const QString codes[] = {QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fr")};
    return codes[language >= 0 && language < 3 ? language : 0];
}

// Normalised label of every field in the three languages → field. Built once.
const QHash<QString, QString>& fieldsByLabel() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> out;
        for (const QString& f : ConsentFill::fields()) {
            for (int language = 0; language < 3; ++language) {
                const QString l = labelKey(ConsentFill::label(f, language));
                // An empty key would let "[ ]" stand for a field that has no label. When two
                // fields share a label, the later one in fields() wins.
                if (!l.isEmpty()) out.insert(l, f);
            }
        }
        return out;
    }();
    return map;
}

QString filledValue(const ConsentFill::Values& values, const QString& field) {
    const QString v = values.value(field).trimmed();
    return v.isEmpty() ? ConsentFill::blank() : v;
}

}  // namespace

const QStringList& ConsentFill::fields() {
    static const QStringList f{QStringLiteral("name"),   QStringLiteral("age"),    QStringLiteral("sex"),
                               QStringLiteral("id"),     QStringLiteral("file"),   QStringLiteral("proc"),
                               QStringLiteral("doctor"), QStringLiteral("clinic"), QStringLiteral("date")};
    return f;
}

QString ConsentFill::label(const QString& field, int language) {
    // Straight from the main table: the quick mode's short texts are no labels.
    const std::optional<QStringList> entry = L::mainEntry(QStringLiteral("cf.f.") + field);
    if (!entry) return {};
    return entry->value(language >= 0 && language < 3 ? language : 0);
}

QString ConsentFill::token(const QString& field, int language) {
    return u'[' + label(field, language) + u']';
}

std::optional<QString> ConsentFill::fieldOf(const QString& label) {
    const auto found = fieldsByLabel().constFind(labelKey(label));
    if (found == fieldsByLabel().constEnd()) return std::nullopt;
    return *found;
}

bool ConsentFill::mentionsProc(const QString& text) {
    auto it = consentPlaceholder().globalMatch(text);
    while (it.hasNext()) {
        // An unrecognised label gives nullopt, which never equals "proc".
        if (fieldOf(it.next().captured(1)) == QLatin1String("proc")) return true;
    }
    return false;
}

ConsentFill::Values ConsentFill::valuesFor(const MedPatient& patient, const QDateTime& date,
                                           const QString& doctor, int language, const QString& procedure) {
    Values v;
    v.insert(QStringLiteral("name"), patient.Name);
    v.insert(QStringLiteral("age"), patient.BirthDate ? MedText::age(patient.BirthDate->date()) : QString());
    QString sex;
    // Any other gender code leaves the text empty, which fill shows as the blank mark.
    if (patient.Gender == 1) sex = L::tIn(consentLangCode(language), QStringLiteral("med.male"));
    if (patient.Gender == 2) sex = L::tIn(consentLangCode(language), QStringLiteral("med.female"));
    v.insert(QStringLiteral("sex"), sex);
    QString id;
    // The first identifier with a non-blank number is used.
    for (const MedPatientIdent& ident : patient.Idents) {
        if (!ident.Number.trimmed().isEmpty()) {
            id = ident.Number.trimmed();
            break;
        }
    }
    v.insert(QStringLiteral("id"), id);
    v.insert(QStringLiteral("file"), patient.FileNo >= 1 ? QString::number(patient.FileNo) : QString());
    v.insert(QStringLiteral("proc"), procedure);
    v.insert(QStringLiteral("doctor"), doctor);
    v.insert(QStringLiteral("clinic"), AppSession::med().clinic.name);
    v.insert(QStringLiteral("date"), format::ymd(date));
    return v;
}

QString ConsentFill::fill(const QString& text, const Values& values) {
    QString out;
    for (const auto& [part, filled] : runs(text, values)) out += part;
    return out;
}

QList<std::pair<QString, bool>> ConsentFill::runs(const QString& text, const Values& values) {
    QList<std::pair<QString, bool>> out;
    qsizetype at = 0;
    auto it = consentPlaceholder().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> field = fieldOf(m.captured(1));
        // An unknown label leaves `at` where it was, so it goes out later inside the next unfilled
        // run.
        if (!field) continue;
        if (m.capturedStart() > at) out.append({text.mid(at, m.capturedStart() - at), false});
        // Inserted values are not scanned again, so brackets inside a name stay as they are. "Dear
        // [Patient name], ok" gives "Dear ", the name marked true, and ", ok", with `at` moving
        // from 0 to 19.
        out.append({filledValue(values, *field), true});
        at = m.capturedEnd();
    }
    if (at < text.size()) out.append({text.mid(at), false});
    return out;
}
