// MedStore: the reads of the quick front desk (usual doctor, patients seen most recently, the
// booking range). Every id, scope and time goes in as a bound parameter.
#include <algorithm>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

namespace {

constexpr int kQuickRecentRows = 60;

struct QuickSeen {
    QString patientId;
    QString at;
};

// The number in the text at [from, from + 2), 0 when it is not one.
int quickTwoDigits(const QString& text, int from) {
    bool ok = false;
    const int n = text.mid(from, 2).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

QCoro::Task<QString> MedStore::usualDoctor(QString patientId) {
    if (patientId.isEmpty()) co_return QString();
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> visitReading = db->rows(
        QStringLiteral("SELECT DoctorUser, VisitDate AS At FROM MedVisit WHERE PatientId = ? AND Status <> 2 "
                       "AND COALESCE(DoctorUser, '') <> '' ORDER BY VisitDate DESC LIMIT 1"),
        {patientId});
    const QList<DbRow> visit = co_await visitReading;
    QCoro::Task<QList<DbRow>> apptReading = db->rows(
        QStringLiteral("SELECT DoctorUser, StartAt AS At FROM MedAppt WHERE PatientId = ? AND Status <> 5 "
                       "AND COALESCE(DoctorUser, '') <> '' ORDER BY StartAt DESC LIMIT 1"),
        {patientId});
    const QList<DbRow> appt = co_await apptReading;
    QList<DbRow> both = visit + appt;
    // Stable: on equal times the visit, listed first, stays first.
    std::stable_sort(both.begin(), both.end(), [](const DbRow& a, const DbRow& b) {
        return a.value(QStringLiteral("At")).toString() > b.value(QStringLiteral("At")).toString();
    });
    if (both.isEmpty()) co_return QString();
    co_return both.first().value(QStringLiteral("DoctorUser")).toString().toLower();
}

QCoro::Task<QList<MedPatient>> MedStore::recentPatients(QString scope, QDateTime now, int max) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> apptReading =
        db->rows(QStringLiteral(
                     "SELECT PatientId, StartAt AS At FROM MedAppt WHERE Scope = ? AND PatientId IS NOT NULL "
                     "AND PatientId <> '' AND StartAt <= ? ORDER BY StartAt DESC LIMIT ?"),
                 {scope, format::iso(now), kQuickRecentRows});
    const QList<DbRow> appts = co_await apptReading;
    QCoro::Task<QList<DbRow>> visitReading = db->rows(
        QStringLiteral("SELECT PatientId, VisitDate AS At FROM MedVisit WHERE Scope = ? AND Status <> 2 "
                       "ORDER BY VisitDate DESC LIMIT ?"),
        {scope, kQuickRecentRows});
    const QList<DbRow> visits = co_await visitReading;
    QList<QuickSeen> seen;
    for (const DbRow& r : appts + visits)
        seen.append(
            {r.value(QStringLiteral("PatientId")).toString(), r.value(QStringLiteral("At")).toString()});
    std::stable_sort(seen.begin(), seen.end(),
                     [](const QuickSeen& a, const QuickSeen& b) { return a.at > b.at; });
    QStringList ids;
    for (const QuickSeen& s : seen) {
        if (ids.size() >= max) break;
        if (s.patientId.isEmpty() || ids.contains(s.patientId)) continue;
        ids << s.patientId;
    }
    if (ids.isEmpty()) co_return QList<MedPatient>{};
    QCoro::Task<QMap<QString, DbRow>> loading =
        db->rowsById(QStringLiteral("MedPatient"), QStringLiteral("*"), ids);
    const QMap<QString, DbRow> rows = co_await loading;
    QList<MedPatient> out;
    for (const QString& id : ids)
        if (const auto it = rows.constFind(id); it != rows.constEnd()) out << MedPatient::fromRow(*it);
    QCoro::Task<> attaching = med_store::_attachIdents(db, out);
    co_await attaching;
    co_return out;
}

QCoro::Task<int> MedStore::doneApptCount(QString scope, QString patientId) {
    if (patientId.isEmpty()) co_return 0;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<qint64> counting = db->scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM MedAppt WHERE Scope = ? AND PatientId = ? AND Status = 3"),
        {scope, patientId});
    co_return static_cast<int>(co_await counting);
}

QCoro::Task<QList<BookEntry>> MedStore::bookRange(QString scope, QDateTime from, QDateTime to) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<SqlResult> reading = db->table(
        QStringLiteral("SELECT Id, PatientId, PatientName, DoctorUser, DeptId, StartAt, Status FROM MedAppt "
                       "WHERE Scope = ? AND StartAt >= ? AND StartAt < ? AND Status <> 5"),
        {scope, format::iso(from), format::iso(to)});
    const SqlResult found = co_await reading;
    QList<BookEntry> out;
    out.reserve(found.rows.size());
    for (const QVariantList& r : found.rows) {
        const QString start = r[5].toString();
        if (start.size() < 16) continue;
        BookEntry e;
        e.Id = r[0].toString();
        if (!r[1].isNull() && !r[1].toString().isEmpty()) e.PatientId = r[1].toString();
        e.PatientName = r[2].toString();
        e.DoctorUser = r[3].toString();
        e.DeptId = r[4].toString();
        e.Status = r[6].toInt();
        e.day = start.left(10);
        e.minute = quickTwoDigits(start, 11) * 60 + quickTwoDigits(start, 14);
        out << e;
    }
    co_return out;
}
