#pragma once
// Texts about a patient derived from the record, in the interface language.
#include <QDate>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT MedText {
  public:
    // The age from the birth date to today: months below 24, whole years from 24 months; the
    // empty text for a birth date in the future or an invalid one.
    static QString age(const QDate& birth);
    // Whole months from birth to the given day (a month counts once its day has come).
    static int ageMonths(const QDate& birth, const QDate& on);
};
