#pragma once
// The rules of lab values: reading typed numbers, flagging, formatting, cleaning a sheet,
// its plain-text form, and following a test across a patient's earlier results.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/lab_sheet.h"

class NUV_APP_EXPORT Lab {
  public:
    Lab() = delete;

    // Trimmed, with Arabic-Indic digits made Latin and decimal separators (U+066B, ",") made ".".
    static QString normalizeNumber(const QString& text);
    // The number a typed value spells ("< 5", "≥10", "٥٫٦"), or none.
    static std::optional<double> number(const QString& text);
    // The flag of a value from its current `v`, kind, ranges and normal text.
    static QString flagOf(const LabValue& value);

    // A limit as short text: at most 4 decimals, no trailing zeros ("3.5", "10", "0").
    static QString fmt(double value);
    static QString rangeText(const LabValue& value);
    // The range as screens and documents show it inside text of either direction: a numeric one
    // ("3.5 – 5.1", "< 5") isolated left to right, a range written in words as it stands.
    static QString rangeShown(const LabValue& value);
    // The flag in words: Arabic under the Arabic UI, English under every other language.
    static QString flagText(const QString& flag);
    static QString flagMark(const QString& flag);
    static bool critical(const QString& flag);

    // The plain-text form stored as a result's text; uses the stored flags.
    static QString render(const LabSheet& sheet);
    // A new sheet without empty or nameless values, numbers normalised, flags recomputed,
    // the note trimmed.
    static LabSheet clean(const LabSheet& sheet);

    // One series per test key, in the order the keys are first met.
    static QList<LabSeries> series(const QList<LabEntry>& history);
    // The first reading of the test in an entry of another appointment created strictly before `time`.
    static std::optional<LabPoint> previous(const QList<LabEntry>& history, const QString& key,
                                            const QDateTime& time, const QString& apptId);
    // +1, -1 or 0 comparing the numbers of two values; 0 when either has none.
    static int trend(const LabValue& value, const LabValue& earlier);
};
