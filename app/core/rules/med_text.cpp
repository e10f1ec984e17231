/*
 * Counts the full calendar months between two dates and words them as a localized age.
 */
#include "core/rules/med_text.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"

int MedText::ageMonths(const QDate& birth, const QDate& on) {
    int months = (on.year() - birth.year()) * 12 + on.month() - birth.month();
    // From 31 January to 28 February the difference of 1 drops to 0, as day 31 has not come.
    if (on.day() < birth.day()) --months;
    return months;
}

QString MedText::age(const QDate& birth) {
    if (!birth.isValid()) return {};
    const int months = ageMonths(birth, format::today().date());
    if (months < 0) return {};
    // The division drops the rest, so 35 months read as 2 years.
    if (months >= 24) return L::n(QStringLiteral("med.ageYears"), months / 12);
    return L::n(QStringLiteral("med.ageMonths"), months);
}
