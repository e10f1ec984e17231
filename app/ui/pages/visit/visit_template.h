#pragma once
// The specialty fields of a visit's template: their input states read from the template values'
// "f" object, the values they write back, the choice entries and the obstetric line.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_templates.h"

struct NUV_APP_EXPORT TemplateField {
    MedField field;
    QString text;  // text, number and long text fields
    int pick = 0;  // choice: 0 none, k the k-th option, options + 1 the kept code
    bool hasDate = false;
    QDate date;
    // A stored choice code or date this version cannot read, written back as it was until the
    // input is changed.
    QString kept;

    // The input state of a field from its stored text.
    static TemplateField of(const MedField& field, const QString& stored);
    // What is stored under the field's id; empty: nothing.
    QString value() const;
    // A choice's entries: "—", the options' words, then the kept code when there is one.
    QStringList choices() const;
    // The input was changed: a kept text gives way to what is shown, unless the kept code is the
    // choice still shown.
    void touched();
};

namespace visit_template {

// The "f" object of the template values, made an empty object when it is missing or not an object.
NUV_APP_EXPORT OJson& fieldsNode(OJson& values);
// The inputs of the template's fields, from the values.
NUV_APP_EXPORT QList<TemplateField> build(const MedTemplate& tpl, OJson& values);
// Writes the inputs into the values: a value under its field's id, an empty one removes it.
NUV_APP_EXPORT void collect(const QList<TemplateField>& fields, OJson& values);
// "Expected delivery: … · Gestational age: …" from the dated "lmp" field; empty without one.
NUV_APP_EXPORT QString obInfo(const QList<TemplateField>& fields, const QDate& visitDay);
// The caption of the first number field whose text is not blank and no number; none when all read.
NUV_APP_EXPORT std::optional<QString> unreadNumber(const QList<TemplateField>& fields);
// The caption: the label and, with a unit, " (unit)".
NUV_APP_EXPORT QString caption(const MedField& field);

}  // namespace visit_template
