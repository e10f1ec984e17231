#pragma once
// The lab sheet of a result: its test values with ranges, limits and flags, and a note.
// Stored as JSON text in a result's Lab column and sent to the server as the same object.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app_export.h"
#include "core/text/js.h"

// A value object that cannot be read: "k" is not a number, or a limit text spells no number.
class NUV_APP_EXPORT LabValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One test value. Members are named by their JSON keys.
struct NUV_APP_EXPORT LabValue {
    QString id;  // catalogue test id; empty for a test outside the catalogue
    QString n;   // name, Arabic or as typed
    QString ne;  // English name as printed on reports
    QString g;   // group (panel)
    QString u;   // unit
    int k = 0;   // 0 number, 1 text
    QString v;   // the value as typed
    std::optional<double> lo;
    std::optional<double> hi;
    std::optional<double> cl;  // critical low
    std::optional<double> ch;  // critical high
    QString nt;                // normal text of a text-kind test
    QString f;                 // "", "H", "L", "HH", "LL" or "A"

    bool isText() const { return k == 1; }
    // The English name when there is one, else the name.
    QString displayName() const;
    // Identifies the test across results: the catalogue id, else "n:" and the lower-cased name.
    QString key() const;
    // The other name, shown under the English one; empty when there is nothing more to show.
    QString subtitle() const;

    OJson toJson() const;
    // Throws LabValueError on a "k" that is not a number or a limit text that is not a number.
    static LabValue fromJson(const OJson& object);
    LabValue copy() const { return fromJson(toJson()); }

    bool operator==(const LabValue&) const = default;
};

struct NUV_APP_EXPORT LabSheet {
    QList<LabValue> values;  // in entry order
    QString note;

    bool isEmpty() const { return values.isEmpty() && note.trimmed().isEmpty(); }
    OJson toJson() const;
    QString encode() const;
    // None for blank, malformed or unreadable text; never throws. Stored flags are kept.
    static std::optional<LabSheet> parse(const QString& text);

    bool operator==(const LabSheet&) const = default;
};

// One result of a patient's lab history.
struct NUV_APP_EXPORT LabEntry {
    QString apptId;
    QDateTime createdAt;
    LabSheet sheet;
};

using LabPoint = std::pair<QDateTime, LabValue>;

// The values of one test over a history, in the history's order.
struct NUV_APP_EXPORT LabSeries {
    LabValue latest;  // the value through which the series was first met
    QList<LabPoint> points;
};

// Lets the JSON writer take a value or a sheet as it is (`OJson j = sheet;`).
NUV_APP_EXPORT void to_json(OJson& out, const LabValue& value);
NUV_APP_EXPORT void to_json(OJson& out, const LabSheet& sheet);
