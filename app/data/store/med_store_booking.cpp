// MedStore: the reads a booking makes before it writes.
#include "data/db/sqlite_conn.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

int med_store::_liveVisitsOn(SqliteConn& c, const QString& scope, const QString& patientId) {
    if (patientId.isEmpty()) return 0;
    // Bound, and kept to the clinic: a patient id of another clinic on this device counts nothing.
    const SqlResult r = c.query(
        QStringLiteral("SELECT COUNT(*) FROM MedVisit WHERE Scope = ? AND PatientId = ? AND Status <> 2"),
        {scope, patientId});
    return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toInt();
}

QCoro::Task<int> MedStore::liveVisitCount(QString scope, QString patientId) {
    if (patientId.isEmpty()) co_return 0;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    std::shared_ptr<ClinicDb> db = co_await opening;
    auto count = std::make_shared<int>(0);
    QCoro::Task<> reading = db->wholeRead(
        [count, scope, patientId](SqliteConn& c) { *count = med_store::_liveVisitsOn(c, scope, patientId); });
    co_await reading;
    co_return *count;
}
