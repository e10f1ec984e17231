// MedStore: the server rows set aside because no merge can read them.
#include "data/local/local_store.h"
#include "data/store/med_store.h"

// Writes the given rows in one batch built by set_aside::steps, or returns before asking for the
// database when there are none, and counts the MedSetAside rows whose Scope is the slug.
QCoro::Task<> MedStore::setAside(QString slug, QString family, QList<SetAsideRow> rows) {
    if (rows.isEmpty()) co_return;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> writing = db->runBatch(set_aside::steps(slug, family, rows, {}));
    co_await writing;
}

QCoro::Task<long long> MedStore::setAsideCount(QString slug) {
    // With no current store the count is 0 and db() is not called.
    if (!LocalStore::current()) co_return 0;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> counting =
        db->rows(QStringLiteral("SELECT COUNT(*) AS N FROM MedSetAside WHERE Scope = ?"), {slug});
    const QList<DbRow> found = co_await counting;
    co_return found.isEmpty() ? 0 : found.front().value(QStringLiteral("N")).toLongLong();
}
