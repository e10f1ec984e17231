#pragma once
// Saving a visit or ticket, whose bill belongs to the server and the payer pass: the save takes the
// bill, payment and payer columns from the stored row (an edited copy never changes them), and
// writes the row, its outbox entry and the re-estimate of its payer in the caller's transaction.
#include <QCoro/QCoroTask>

#include "app_export.h"
#include "data/db/clinic_db.h"
#include "data/local/pending_op.h"
#include "data/records/med_row.h"

template <class Bill>
void keepStoredBill(Bill& bill, const DbRow& stored) {
    bill.BillIid = rowread::intOrNull(stored, QStringLiteral("BillIid")).value_or(0);
    bill.BillTotal = rowread::realOrNull(stored, QStringLiteral("BillTotal")).value_or(0);
    bill.Paid = rowread::realOrNull(stored, QStringLiteral("Paid")).value_or(0);
    bill.PendingPaid = rowread::realOrNull(stored, QStringLiteral("PendingPaid")).value_or(0);
    bill.BillQueued = rowread::truth(stored, QStringLiteral("BillQueued"));
    bill.readIns(stored);
}

// Replaces the row whole, queues its entry and re-estimates the payer of the row with that id.
NUV_APP_EXPORT QCoro::Task<> writeBillRow(ClinicTx& tx, QString table, QString id, DbRow row,
                                          PendingOp entry);
