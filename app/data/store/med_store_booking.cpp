// MedStore: the reads a booking makes before it writes.
#include "data/store/med_store.h"

#include "data/local/local_store.h"

QCoro::Task<int> MedStore::liveVisitCount(QString scope, QString patientId) {
    if (patientId.isEmpty()) co_return 0;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    std::shared_ptr<ClinicDb> db = co_await opening;
    // Bound, and kept to the clinic: a patient id of another clinic on this device counts nothing.
    QCoro::Task<qint64> counting = db->scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM MedVisit WHERE Scope = ? AND PatientId = ? AND Status <> 2"),
        {scope, patientId});
    co_return static_cast<int>(co_await counting);
}
