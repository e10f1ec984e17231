#pragma once
// The lab test form's typed values and how they become the test that is sent: the checks that stop
// a save, with the text to tell, and the cleaning of what passes.
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/records/lab_test.h"

struct NUV_APP_EXPORT LabTestFields {
    QString name, nameEn, grp, unit, normal, choices;
    int kind = 0;
    QString low, high, lowF, highF, critLow, critHigh;  // as typed
    QSet<long long> srv;

    // The fields of a stored test; numbers written short, choices joined by an Arabic comma.
    static LabTestFields of(const LabTest& test);
};

struct NUV_APP_EXPORT LabTestCheck {
    std::optional<LabTest> test;  // set when the fields can be sent
    QString refusal;              // else what to tell
};

namespace lab_test_fields {

// The choices typed, split at commas (Latin and Arabic) and line breaks, trimmed, blanks dropped.
NUV_APP_EXPORT QStringList splitChoices(const QString& text);
// The test to send: `base` (the edited test, or a new one with its id) with the fields over it. A
// number test stops at a blank name, at the first limit that spells no number (its row's caption in
// "lab.badNumber") and at a low above its high ("lab.rangeBad"). A text test keeps the hidden
// limits that read as numbers and drops the others.
NUV_APP_EXPORT LabTestCheck check(const LabTestFields& fields, LabTest base);

}  // namespace lab_test_fields
