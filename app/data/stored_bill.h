#pragma once
// The bill, payment and payer columns of a visit or ticket belong to the server and the payer pass:
// a save takes them from the stored row, so an edited copy never changes them.
#include "data/clinic_db.h"
#include "data/med_row.h"

template <class Bill>
void keepStoredBill(Bill& bill, const DbRow& stored) {
    bill.BillIid = rowread::intOrNull(stored, QStringLiteral("BillIid")).value_or(0);
    bill.BillTotal = rowread::realOrNull(stored, QStringLiteral("BillTotal")).value_or(0);
    bill.Paid = rowread::realOrNull(stored, QStringLiteral("Paid")).value_or(0);
    bill.PendingPaid = rowread::realOrNull(stored, QStringLiteral("PendingPaid")).value_or(0);
    bill.BillQueued = rowread::truth(stored, QStringLiteral("BillQueued"));
    bill.readIns(stored);
}
