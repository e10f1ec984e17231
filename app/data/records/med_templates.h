#pragma once
// The built-in visit templates of the five specialties with their extra fields, the words of their
// choice answers, the tooth states and dental procedures, the choice of a template from a doctor's
// specialty, and the small clinical computations the visit screens show. Constant data and pure
// computation: nothing is stored or fetched; any thread.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "app_export.h"

enum class MedFieldKind { text, number, date, choice, longText };

// "MedFieldKind." followed by the kind's name.
NUV_APP_EXPORT QString medFieldKindText(MedFieldKind kind);

struct NUV_APP_EXPORT MedField {
    QString id;  // the key under which the visit's template JSON keeps the value
    QString label;
    QString labelEn;
    MedFieldKind kind = MedFieldKind::text;
    std::optional<QString> unit;
    std::optional<QStringList> choices;  // choice keys, for the choice kind only

    // The Arabic label under the Arabic interface, else the English one.
    QString shownLabel() const;
};

struct NUV_APP_EXPORT MedTemplate {
    QString id;  // stored in the visit's Template column
    QString name;
    QString nameEn;
    bool dental = false;  // the visit shows the tooth chart and the treatment plan
    QList<MedField> fields;

    QString shownName() const;
};

// A key of one of the word tables and its words.
struct NUV_APP_EXPORT MedWord {
    QString key;
    QString ar;
    QString en;
};

struct NUV_APP_EXPORT MedToothState {
    MedWord word;
    QString color;  // "#rrggbb"
};

class NUV_APP_EXPORT MedTemplates {
  public:
    MedTemplates() = delete;

    static const QList<MedTemplate>& all();
    // The template of that id, or none.
    static const MedTemplate* byId(const QString& id);

    // The template id for a doctor's specialty. The specialties of the clinic's own list (their
    // localisation keys' texts in any of the three languages) and the templates' own ids and names
    // are matched whole; any other text falls back to word stems ("dent", "pedi", ...) that must
    // open a word, so "Orthopedics" is no children's clinic and "Accident & emergency" no dentist.
    static QString forSpecialty(const QString& specialty);

    static const QList<MedWord>& choiceWords();
    static const QList<MedToothState>& toothStates();
    static const QList<MedWord>& procedures();
    // The Arabic word under the Arabic interface, else the English one; an unknown key as itself.
    static QString choiceText(const QString& key);
    static QString toothStateText(const QString& key);
    static QString procedureText(const QString& key);
    // "#ffffff" for any key that is not a tooth state.
    static QString toothStateColor(const QString& key);

    // Weight / (height in metres)², to one decimal with exact halves to the even tenth; 0 unless
    // both are above 0.
    static double bmi(double weightKg, double heightCm);
    // The last menstrual period plus 280 calendar days.
    static QDate edd(const QDate& lmp);
    // (whole weeks, remaining days) of the calendar days from the period to the visit, never below 0.
    static std::pair<int, int> gestationalAge(const QDate& lmp, const QDate& visit);
};
