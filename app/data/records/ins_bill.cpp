/*
 * Maps the shared bill and payer columns to their fields and works out what a patient still owes.
 * One column table serves reading by name, reading by position and writing, so a column added
 * there takes effect in all three.
 */
#include "data/records/ins_bill.h"

#include <cmath>

#include "data/records/column_table.h"

namespace {

const column_table::ColumnTable<InsBill>& insBillColumnTable() {
    using B = InsBill;
    using column_table::nullAs;
    // Each nullAs value matches the field's initial value. PayEst uses -1 because 0 is a real
    // estimate, meaning the patient pays nothing.
    static const column_table::ColumnTable<InsBill> columns{
        {QStringLiteral("BillIns"), nullAs(&B::BillIns, 0)},
        {QStringLiteral("BillGross"), nullAs(&B::BillGross, 0)},
        {QStringLiteral("BillMoved"), nullAs(&B::BillMoved, 0)},
        {QStringLiteral("BillComp"), nullAs(&B::BillComp, QString())},
        {QStringLiteral("BillApproval"), nullAs(&B::BillApproval, QString())},
        {QStringLiteral("BillClaim"), column_table::wholeOfReal(&B::BillClaim)},
        {QStringLiteral("PayCover"), nullAs(&B::PayCover, QString())},
        {QStringLiteral("PayManual"), &B::PayManual},
        {QStringLiteral("PayEst"), nullAs(&B::PayEst, -1)},
    };
    return columns;
}

}  // namespace

void InsBill::readIns(const QVariantMap& row) {
    insBillColumnTable().read(*this, row);
}

void InsBill::readInsAt(const QVariantList& values, const std::vector<qsizetype>& places) {
    insBillColumnTable().readAt(*this, values, places);
}

std::vector<qsizetype> InsBill::insPlacesIn(const QStringList& columns) {
    return insBillColumnTable().placesIn(columns);
}

OrderedRow InsBill::insRow() const {
    return insBillColumnTable().row(*this);
}

// 1.005 is held slightly below its written value, so it gives 1.00 and not 1.01.
double InsBill::roundCents(double value) {
    return std::round(value * 100) / 100;
}

double InsBill::dueOf(long long billIid, double billTotal, double chargesTotal, double paid,
                      double pendingPaid) const {
    double base = chargesTotal;
    if (billIid > 0)
        base = billTotal;
    else if (PayEst >= 0)  // NaN fails this test and falls back to the charges
        base = PayEst;
    // With charges of 100, an estimate of 40, 10 paid and 5 pending, 25 is due; once a bill of 100
    // is issued, 85 is. Overpayment gives a negative result.
    return roundCents(base - paid - pendingPaid);
}
