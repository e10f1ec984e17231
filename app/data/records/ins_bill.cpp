#include "data/records/ins_bill.h"

#include <cmath>

#include "core/text/whole_number.h"

using namespace rowread;

void InsBill::readIns(const QVariantMap& row) {
    BillIns = realOrNull(row, QStringLiteral("BillIns")).value_or(0);
    BillGross = realOrNull(row, QStringLiteral("BillGross")).value_or(0);
    BillMoved = realOrNull(row, QStringLiteral("BillMoved")).value_or(0);
    BillComp = textOr(row, QStringLiteral("BillComp"));
    BillApproval = textOr(row, QStringLiteral("BillApproval"));
    BillClaim =
        whole_number::ofReal<int>(realOrNull(row, QStringLiteral("BillClaim")).value_or(0)).value_or(0);
    PayCover = textOr(row, QStringLiteral("PayCover"));
    PayManual = truth(row, QStringLiteral("PayManual"));
    PayEst = realOrNull(row, QStringLiteral("PayEst")).value_or(-1);
}

OrderedRow InsBill::insRow() const {
    OrderedRow r;
    r.add(QStringLiteral("BillIns"), BillIns);
    r.add(QStringLiteral("BillGross"), BillGross);
    r.add(QStringLiteral("BillMoved"), BillMoved);
    r.add(QStringLiteral("BillComp"), BillComp);
    r.add(QStringLiteral("BillApproval"), BillApproval);
    r.add(QStringLiteral("BillClaim"), BillClaim);
    r.add(QStringLiteral("PayCover"), PayCover);
    r.add(QStringLiteral("PayManual"), rowwrite::flag(PayManual));
    r.add(QStringLiteral("PayEst"), PayEst);
    return r;
}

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
    return roundCents(base - paid - pendingPaid);
}
