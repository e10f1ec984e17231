/*
 * Converts between the stored template values and the states of the inputs. build() reads the "f"
 * object into TemplateField items, the page edits those, and collect() writes them back through
 * value(). Stored choices and dates that cannot be read travel along in kept, so opening and
 * saving a visit does not lose them; touched() has to run after each edit to let them go. obInfo()
 * and unreadNumber() work on the input states, not on the stored values.
 */
#include "ui/pages/visit/visit_template.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "core/text/num_text.h"

TemplateField TemplateField::of(const MedField& field, const QString& stored) {
    TemplateField s;
    s.field = field;
    // A starting date for the input; it is not stored while hasDate is false.
    s.date = format::today().date();
    switch (field.kind) {
        case MedFieldKind::choice: {
            const QStringList options = field.choices.value_or(QStringList());
            const int at = options.indexOf(stored);
            if (at >= 0) {
                // Shifted by one because 0 means no choice: with options a and b, stored "b" gives
                // pick 2, while an unknown "z" gives pick 3 and is kept.
                s.pick = at + 1;
            } else if (!stored.isEmpty()) {
                s.kept = stored;
                s.pick = options.size() + 1;
            }
            break;
        }
        case MedFieldKind::date: {
            const QDate d = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) {
                s.hasDate = true;
                s.date = d;
            } else {
                // Shown unticked; the stored text stays until the date is changed.
                s.kept = stored;
            }
            break;
        }
        default:
            s.text = stored;
    }
    return s;
}

QString TemplateField::value() const {
    switch (field.kind) {
        case MedFieldKind::choice: {
            const QStringList options = field.choices.value_or(QStringList());
            if (pick > 0 && pick <= options.size()) return options[pick - 1];
            // A pick outside the list yields an empty string, which collect() takes as a removal.
            return pick == options.size() + 1 ? kept : QString();
        }
        case MedFieldKind::date:
            // An unticked date gives back the unreadable stored text until touched() clears it;
            // after that the result is empty.
            return hasDate ? format::ymd(date) : kept;
        case MedFieldKind::number:
            return NumText::normalize(text);
        default:
            return text.trimmed();
    }
}

void TemplateField::touched() {
    if (field.kind == MedFieldKind::choice && pick == field.choices.value_or(QStringList()).size() + 1)
        return;
    kept.clear();
}

QStringList TemplateField::choices() const {
    QStringList out{QStringLiteral("—")};
    for (const QString& code : field.choices.value_or(QStringList())) out << MedTemplates::choiceText(code);
    // The kept code must come last, since its pick is the number of options plus one.
    if (!kept.isEmpty()) out << kept;
    return out;
}

namespace visit_template {

// The returned reference points into values, so it must not be used after values is replaced.
OJson& fieldsNode(OJson& values) {
    if (!values.is_object()) values = OJson::object();
    OJson& f = values["f"];
    if (!f.is_object()) f = OJson::object();
    return f;
}

QList<TemplateField> build(const MedTemplate& tpl, OJson& values) {
    OJson& f = fieldsNode(values);
    QList<TemplateField> out;
    for (const MedField& field : tpl.fields) {
        const auto it = f.find(field.id.toStdString());
        QString stored;
        // Null counts as missing. A value that is not a string is read as its JSON text: a stored
        // number 12 becomes "12" and is written back as a string.
        if (it != f.end() && !it->is_null())
            stored = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                     : QString::fromStdString(it->dump());
        out << TemplateField::of(field, stored);
    }
    return out;
}

void collect(const QList<TemplateField>& fields, OJson& values) {
    OJson& f = fieldsNode(values);
    // Touches just the ids of the given fields. Entries of other templates stay in place, which
    // lets them return after a switch.
    for (const TemplateField& s : fields) {
        const QString v = s.value();
        if (v.isEmpty())
            f.erase(s.field.id.toStdString());
        else
            f[s.field.id.toStdString()] = v.toStdString();
    }
}

QString obInfo(const QList<TemplateField>& fields, const QDate& visitDay) {
    for (const TemplateField& s : fields) {
        if (s.field.id != QLatin1String("lmp")) continue;
        // The first "lmp" field decides; undated, it ends the search with no text.
        if (!s.hasDate) return {};
        const auto [weeks, days] = MedTemplates::gestationalAge(s.date, visitDay);
        return L::f(QStringLiteral("med.obInfo"), {format::ymd(MedTemplates::edd(s.date)), weeks, days});
    }
    return {};
}

std::optional<QString> unreadNumber(const QList<TemplateField>& fields) {
    // Tests the raw typed text, before value() normalizes it, and stops at the first field that
    // fails.
    for (const TemplateField& f : fields)
        if (f.field.kind == MedFieldKind::number && !NumText::isNumberOrBlank(f.text))
            return caption(f.field);
    return std::nullopt;
}

QString caption(const MedField& field) {
    return field.unit ? field.shownLabel() + QStringLiteral(" (") + *field.unit + QLatin1Char(')')
                      : field.shownLabel();
}

}  // namespace visit_template
