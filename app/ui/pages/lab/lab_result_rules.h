#pragma once
// The choices of the lab result editor that need no widget: a row's live value as typed, a typed
// number whose commas may be misread, the line of the patient's previous value, a phrase added to the
// note, and what saving does (which questions it asks, what it closes with).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/records/lab.h"
#include "data/records/lab_draft.h"

namespace lab_result {

// A copy of the value holding the trimmed input (text kind) or the normalised input (number kind),
// flagged by it.
NUV_APP_EXPORT LabValue live(const LabValue& value, const QString& input);
// A number-kind input whose commas are likely thousands separators ("250,000", "1,250,000"): one
// comma followed by exactly three digits, or two commas or more.
NUV_APP_EXPORT bool commaDoubt(const LabValue& value, const QString& input);
// How such an input is read: "Read as: 250", or that it reads as no number.
NUV_APP_EXPORT QString readAs(const QString& input);
// "Previous: 12.5 g/dL · 2026-03-01" with "  ↑" or "  ↓" when both read as numbers and differ; empty
// when the patient has no earlier reading of the test outside this ticket.
NUV_APP_EXPORT QString previousLine(const QList<LabEntry>& history, const LabValue& live,
                                    const QDateTime& openedAt, const QString& apptId);
// The note with the phrase on a line of its own after its text (trailing blanks dropped).
NUV_APP_EXPORT QString withPhrase(const QString& note, const QString& phrase);

struct NUV_APP_EXPORT SaveRow {
    LabValue value;
    QString input;
};

struct NUV_APP_EXPORT SaveInput {
    QList<SaveRow> rows;
    QString note;
    std::optional<LabSheet> sheet;  // the corrected result's sheet
    QString text;                   // the initial free text
    QList<UsedItem> used;
    QList<UsedItem> usedStart;
};

// What saving does, in order: tell that the result must be written first (and stay); else ask once
// about the comma readings, then about the empty rows (staying on a no); then close with the draft,
// or with nothing.
struct NUV_APP_EXPORT SavePlan {
    bool needText = false;
    QStringList commas;  // "WBC 250,000 → 250"
    int emptyRows = 0;
    std::optional<LabDraft> draft;
};

NUV_APP_EXPORT SavePlan plan(const SaveInput& in);

}  // namespace lab_result
