/*
 * Awaits three steps in turn on the caller's transaction; one that throws skips those after it.
 */
#include "data/store/stored_bill.h"

#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

QCoro::Task<> writeBillRow(ClinicTx& tx, QString table, QString id, DbRow row, PendingOp entry) {
    QCoro::Task<> writing = tx.upsert(table, std::move(row));
    co_await writing;
    QCoro::Task<> queueing = LocalStore::enqueue(tx, std::move(entry));
    co_await queueing;
    // Comes after the upsert, so the Id condition can match a row that was only just added.
    QCoro::Task<> pricing = med_store::_reprice(tx, QStringLiteral("Id = ?"), {id});
    co_await pricing;
}
