#pragma once
// The claims screens' choices that need no widget: month and company captions, a batch's state,
// the overdue mark, the company bar's weights, which money actions a remaining amount allows, the
// reading of typed amounts and the exported CSV's name and cells.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

namespace claim_rules {

// Money below this is nothing left to pay: the server's amounts are cents, a remainder of 0.004
// is a rounding trace, and an overpaid batch (below 0) has nothing owed either.
inline constexpr double kOwedAbove = 0.004;
// What a typed amount may pass its ceiling by: it is rounded to cents first.
inline constexpr double kOverTolerance = 0.005;
// Days a sent batch waits unpaid before the overview marks it.
inline constexpr int kOverdueDays = 14;

// The short month name, a blank and the year of an ISO date or date-time; any other text unchanged.
NUV_APP_EXPORT QString monthLabel(const QString& text);
// "nameEn" when the interface is not Arabic and it is not empty, else "name".
NUV_APP_EXPORT QString companyName(const Js& company);

// A batch's pill: the text key and the category colour, from "status", "paid" and "rejected".
struct StateLook {
    QString key;
    int cat = 7;
};
NUV_APP_EXPORT StateLook stateLook(const Js& batch);

// The whole days a company's oldest unpaid batch has waited since `oldestSent`, when that is
// kOverdueDays or more; none otherwise (an empty text, or one that does not parse, counts as now).
NUV_APP_EXPORT std::optional<long long> overdueDays(const QString& oldestSent, const QDateTime& now);

// The company bar's segments: 0 unclaimed, 1 waiting, each with its weight out of 1000 (at least 1
// so that a small part stays visible). Empty when "owed" is 0 or less.
struct BarPart {
    int which = 0;
    int weight = 0;
};
NUV_APP_EXPORT QList<BarPart> barParts(double owed, double unclaimed, double waiting);

// A sent batch may take a payment while something is still owed, and be closed once nothing is.
NUV_APP_EXPORT bool mayPay(double remaining);
NUV_APP_EXPORT bool mayClose(double remaining);

// A typed amount rounded to cents when it is a plain number from 0 (or above 0 when `positive`) up
// to `ceiling` + kOverTolerance, read as the interface language writes amounts; none otherwise
// (letters, a bad grouping, blanks and negatives included).
NUV_APP_EXPORT std::optional<double> amountWithin(const QString& typed, double ceiling, bool positive);
// Half away from zero.
NUV_APP_EXPORT double cents(double amount);

// "NUVClinic-claim-" and the batch number: only digits reach the file name.
NUV_APP_EXPORT QString csvName(long long batchNo);
// The server's CSV text with every cell that a spreadsheet would run as a formula (beginning with
// "=", "+", "-", "@", a tab or a carriage return) led by "'"; everything else as received.
NUV_APP_EXPORT QString neutralised(const QString& csv);

}  // namespace claim_rules
