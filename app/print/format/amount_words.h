#pragma once
// Amounts of money in words for invoices, in Arabic ("فقط : ... ") or English ("... ONLY").
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT Tafqit {
  public:
    // The amount's sign is dropped; decimals below 1 count as 2; the amount is rounded half to even.
    static QString amount(const QString& currency, const QString& subunit, int decimals, bool arabic,
                          double amount);
    // The words of a whole number; from 1,000,000,000,000 on (beyond the word tables) its digits.
    static QString words(qint64 n, bool arabic);
};
