#pragma once
// The visit editor's charge rows as typed, and the one reading of them that the total line, the
// stored visit and the bill all take.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_charge.h"
#include "data/records/med_visit.h"
#include "ui/pages/visit/visit_dental.h"

struct NUV_APP_EXPORT ChargeRow {
    long long srvId = 0;  // of the charge the row was made from; 0 for a free-text line
    QString text, qty, price, discount;

    // The charge's values as the fields start: up to two decimals, a discount only above 0.
    static ChargeRow of(const MedCharge& charge);
};

namespace visit_charges {

// The rows as charge lines, in order: the text trimmed and rows of a blank text dropped; a quantity
// not above 0 or unreadable is 1, one below 0.01 is 0.01; a price or discount is read as money in
// cents, one not above 0 or unreadable is 0, and a discount is capped at its line's amount, so no
// line takes money off the others.
NUV_APP_EXPORT QList<MedCharge> read(const QList<ChargeRow>& rows);
// The total line: that of `read`, rounded to cents, so it is the amount the bill takes.
NUV_APP_EXPORT double total(const QList<ChargeRow>& rows);
// Equal for equal lists: service id, text, quantity, price and discount of each line.
NUV_APP_EXPORT QString key(const QList<MedCharge>& charges);
// A bill issued or waiting to upload fixes the charges it was made of.
NUV_APP_EXPORT bool billFixed(const MedVisit& visit);
// The rows take no edit, removal or addition.
NUV_APP_EXPORT bool locked(const MedVisit& visit, bool viewOnly);
// Why the rows cannot be stored as typed: the refusal of the first price or discount of a kept row
// that is typed but is no amount, naming the field and the line; none when every one reads.
NUV_APP_EXPORT std::optional<QString> misread(const QList<ChargeRow>& rows);
// The free-text line of the description and the cost as answered (none: cancelled, price 0).
NUV_APP_EXPORT MedCharge freeLine(const QString& description, std::optional<double> cost);

// The lines the plan's done procedures add: one per procedure whose text no row holds yet (nor a
// line added before it), quantity 1 at the plan's cost.
NUV_APP_EXPORT QList<MedCharge> planLines(const QList<DentalDoneRow>& done, const QList<ChargeRow>& rows);

}  // namespace visit_charges
