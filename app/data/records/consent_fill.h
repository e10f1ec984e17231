#pragma once
// The bracketed placeholders of a consent text ("[Patient name]", "[Procedure]", ...): which field a
// label names, in any of the three languages, and filling them with a patient's values. A label is
// known when, trimmed, lower-cased and with white-space runs folded, it equals a field's label.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/records/med_patient.h"

class NUV_APP_EXPORT ConsentFill {
  public:
    ConsentFill() = delete;

    // Languages of the labels: 0 Arabic, 1 English, 2 French. Forms are signed in 0 or 1.
    using Values = QHash<QString, QString>;
    // What a blank value shows.
    static QString blank() { return QStringLiteral("________"); }
    // "name", "age", "sex", "id", "file", "proc", "doctor", "clinic", "date", in this order.
    static const QStringList& fields();

    // The main table's label of the field in that language; empty for a key the table lacks.
    static QString label(const QString& field, int language);
    static QString token(const QString& field, int language);
    static std::optional<QString> fieldOf(const QString& label);
    static bool mentionsProc(const QString& text);

    // The nine values for the patient; the clinic's name comes from the session's essentials.
    static Values valuesFor(const MedPatient& patient, const QDateTime& date, const QString& doctor,
                            int language, const QString& procedure);
    // Every known placeholder replaced by its trimmed value, or the blank mark; others kept.
    static QString fill(const QString& text, const Values& values);
    // The text cut into runs; the flag marks a filled value.
    static QList<std::pair<QString, bool>> runs(const QString& text, const Values& values);
};
