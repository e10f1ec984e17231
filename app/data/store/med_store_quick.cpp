// MedStore: the reads of the quick front desk (usual doctor, patients seen most recently, the
// booking range, and all the booking page opens with in one job). Every id, scope and time goes in
// as a bound parameter. The readers on a connection run inside a job of the database's worker.
#include <algorithm>

#include "core/text/format.h"
#include "data/db/sqlite_conn.h"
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
int quickTwoDigits(QStringView text, int from) {
    bool ok = false;
    const int n = text.mid(from, 2).toInt(&ok);
    return ok ? n : 0;
}

// Texts that repeat from row to row (a day, a doctor, a department), each made once and then shared:
// a range holds thousands of rows but few distinct values of these. Past a few dozen distinct values
// a text is made for each row, so a column that hardly repeats costs no search.
class QuickTextPool {
  public:
    QString of(QByteArrayView utf8) {
        for (const auto& [bytes, text] : made_)
            if (bytes == utf8) return text;
        QString text = QString::fromUtf8(utf8);
        if (made_.size() < kQuickPoolSize) made_.append({utf8.toByteArray(), text});
        return text;
    }

  private:
    static constexpr qsizetype kQuickPoolSize = 48;
    QList<std::pair<QByteArray, QString>> made_;
};

QString quickUsualDoctorOn(SqliteConn& c, const QString& patientId) {
    if (patientId.isEmpty()) return QString();
    const QList<DbRow> visit =
        c.query(
             QStringLiteral("SELECT DoctorUser, VisitDate AS At FROM MedVisit WHERE PatientId = ? AND "
                            "Status <> 2 AND COALESCE(DoctorUser, '') <> '' ORDER BY VisitDate DESC LIMIT 1"),
             {patientId})
            .maps();
    const QList<DbRow> appt =
        c.query(
             QStringLiteral("SELECT DoctorUser, StartAt AS At FROM MedAppt WHERE PatientId = ? AND "
                            "Status <> 5 AND COALESCE(DoctorUser, '') <> '' ORDER BY StartAt DESC LIMIT 1"),
             {patientId})
            .maps();
    QList<DbRow> both = visit + appt;
    // Stable: on equal times the visit, listed first, stays first.
    std::stable_sort(both.begin(), both.end(), [](const DbRow& a, const DbRow& b) {
        return a.value(QStringLiteral("At")).toString() > b.value(QStringLiteral("At")).toString();
    });
    if (both.isEmpty()) return QString();
    return both.first().value(QStringLiteral("DoctorUser")).toString().toLower();
}

int quickDoneApptsOn(SqliteConn& c, const QString& scope, const QString& patientId) {
    if (patientId.isEmpty()) return 0;
    const SqlResult r = c.query(
        QStringLiteral("SELECT COUNT(*) FROM MedAppt WHERE Scope = ? AND PatientId = ? AND Status = 3"),
        {scope, patientId});
    return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toInt();
}

QList<BookEntry> quickBookRangeOn(SqliteConn& c, const QString& scope, const QDateTime& from,
                                  const QDateTime& to) {
    QList<BookEntry> out;
    QuickTextPool days, people, depts;
    c.eachRow(QStringLiteral("SELECT Id, PatientId, PatientName, DoctorUser, DeptId, StartAt, Status FROM "
                             "MedAppt WHERE Scope = ? AND StartAt >= ? AND StartAt < ? AND Status <> 5"),
              {scope, format::iso(from), format::iso(to)}, [&](const SqliteRow& r) {
                  const QByteArrayView startText = r.utf8(5);
                  const QString start = QString::fromUtf8(startText);
                  if (start.size() < 16) return;
                  BookEntry e;
                  e.Id = QString::fromUtf8(r.utf8(0));
                  if (!r.isNull(1) && !r.utf8(1).isEmpty()) e.PatientId = QString::fromUtf8(r.utf8(1));
                  e.PatientName = QString::fromUtf8(r.utf8(2));
                  e.DoctorUser = people.of(r.utf8(3));
                  e.DeptId = depts.of(r.utf8(4));
                  e.Status = int(r.integer(6));
                  // Ten bytes of plain ASCII are the day's ten characters.
                  const QByteArrayView day = startText.first(10);
                  e.day = std::all_of(day.begin(), day.end(), [](char b) { return uchar(b) < 0x80; })
                              ? days.of(day)
                              : start.left(10);
                  e.minute = quickTwoDigits(start, 11) * 60 + quickTwoDigits(start, 14);
                  out << e;
              });
    return out;
}

// The start of the slot that holds the minute of `now` on its day: the opening time before it, and
// midnight when the hours have no slot length.
QDateTime quickRangeStart(const WorkHours& hours, const QDateTime& now) {
    const QDateTime midnight(now.date(), QTime(0, 0));
    if (hours.slot <= 0) return midnight;
    const int minute = now.time().hour() * 60 + now.time().minute();
    const int slotStart = std::max(0, (minute - hours.from) / hours.slot) * hours.slot + hours.from;
    return midnight.addSecs(qint64(minute < hours.from ? hours.from : slotStart) * 60);
}

}  // namespace

QCoro::Task<QString> MedStore::usualDoctor(QString patientId) {
    if (patientId.isEmpty()) co_return QString();
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    auto usual = std::make_shared<QString>();
    QCoro::Task<> reading =
        db->wholeRead([usual, patientId](SqliteConn& c) { *usual = quickUsualDoctorOn(c, patientId); });
    co_await reading;
    co_return *usual;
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

QCoro::Task<QuickBookStart> MedStore::quickBookStart(QString scope, QString patientId,
                                                     std::optional<WorkHours> given, QString country,
                                                     QDateTime now, int days) {
    // Read here, on the UI thread: the kept estimate, and the day an estimate would start from.
    const std::optional<WorkHours> known = WorkHours::forClinicNow(given, scope, country);
    const QDateTime since = WorkHours::estimateSince();
    const QDateTime end = QDateTime(now.date(), QTime(0, 0)).addDays(days);
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    auto start = std::make_shared<QuickBookStart>();
    QCoro::Task<> reading = db->wholeRead([=](SqliteConn& c) {
        start->usualDoctor = quickUsualDoctorOn(c, patientId);
        start->liveVisits = med_store::_liveVisitsOn(c, scope, patientId);
        start->doneAppts = quickDoneApptsOn(c, scope, patientId);
        start->hours = known ? *known : WorkHours::estimateOn(c, scope, country, since);
        start->rangeStart = quickRangeStart(start->hours, now);
        start->entries = quickBookRangeOn(c, scope, start->rangeStart, end);
    });
    co_await reading;
    if (!known) WorkHours::keepEstimate(scope, country, start->hours);
    co_return std::move(*start);
}
