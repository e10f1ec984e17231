#pragma once
// One consent form template: title and text in the clinic's language and optionally in English,
// who signs, and how the form is used. Texts may hold bracketed field labels that signing fills.
#include <QString>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT ConsentForm {
    QString id;  // "s1" to "s3" for the starters, "c" and a number for the clinic's own
    QString title;
    QString text;
    QString titleEn;
    QString textEn;
    bool doctor = true;  // the doctor signs too
    bool witness = false;
    bool askProc = true;  // the procedure is written before the patient signs
    bool autoPrint = false;
    bool active = true;  // offered for signing
    QString updatedBy;
    QString updatedAt;
    // Not part of the JSON: false only for a starter built from the localised texts.
    bool stored = true;

    // Keys in any letter case; "doctor", "askProc" and "active" are true when absent, "witness" and
    // "autoPrint" only when they are the boolean true.
    static ConsentForm fromJs(const Js& j);
    OJson toJson() const;
    // Read back from its own JSON form, keeping `stored`.
    ConsentForm copy() const;
    bool hasEnglish() const { return !textEn.trimmed().isEmpty(); }
    // The English title outside the Arabic interface when there is one, else the title.
    QString shownTitle() const;
    bool starter() const;

    bool operator==(const ConsentForm&) const = default;
};
