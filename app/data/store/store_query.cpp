/*
 * Each call obtains the database, then awaits one query on it; the two functions differ only in
 * the shape of the result.
 */
#include "data/store/store_query.h"

#include "data/local/local_store.h"

QCoro::Task<QList<DbRow>> storequery::rows(QString sql, QVariantList args) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    // Held until the read ends, so the database outlives the query.
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> reading = db->rows(sql, args);
    co_return co_await reading;
}

QCoro::Task<SqlResult> storequery::table(QString sql, QVariantList args) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<SqlResult> reading = db->table(sql, args);
    co_return co_await reading;
}
