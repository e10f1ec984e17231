/*
 * Saves, reads, counts and orders a clinic's appointments in the local database. A save completes
 * the record, builds its outbox entry, then in one transaction numbers an arrival, merges the bill
 * already stored and writes the row with the entry; the pay columns are read back afterwards.
 * Reads select a half-open range of start times, and the list of one day is also sorted for the
 * waiting room. That list is kept in a one-slot cache whose key joins a database and scope part
 * with the day asked for and today's date, so one lookup can await a fresh list while another
 * answers at once from the slot.
 */
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

#include <algorithm>
#include <stdexcept>

#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/store_query.h"
#include "data/store/stored_bill.h"

namespace {

// Table names go into the SQL text: only the two tables with bill columns are accepted.
const QString& billTable(const QString& table) {
    if (table != QLatin1String("MedVisit") && table != QLatin1String("MedAppt"))
        throw std::invalid_argument("no bill columns in table " + table.toStdString());
    return table;
}

// The first moment of the day (a day that starts inside a clock change starts when it ends).
QString dayStart(const QDate& day) {
    return format::iso(day.startOfDay());
}

// The doctor's one known department, or empty when the doctor has none or several.
QString doctorsDept(const MedEssentials& med, const QString& doctorUser) {
    const auto doctor = med.doctorOf(doctorUser);
    if (!doctor) return {};
    QStringList known;
    // Ids the essentials don't know are not counted: a doctor listed under two departments, one of
    // them unknown, still gets the known one.
    for (const QString& id : doctor->deptIds)
        if (med.dept(id)) known.append(id);
    return known.size() == 1 ? known.first() : QString();
}

OJson apptPayload(const MedAppt& a, const MedEssentials& med) {
    OJson p = OJson::object();
    p["Id"] = jsontext::str(a.Id);
    p["PatientId"] = jsontext::strOrNull(a.PatientId);
    p["PatientName"] = jsontext::str(a.PatientName);
    p["Phone"] = jsontext::str(a.Phone);
    p["DoctorUser"] = jsontext::str(a.DoctorUser);
    p["DoctorName"] = jsontext::str(a.DoctorName);
    p["StartAt"] = jsontext::str(format::iso(a.StartAt));
    p["DurationMin"] = a.DurationMin;
    p["Kind"] = jsontext::str(a.Kind);
    p["Status"] = a.Status;
    p["ArrivedAt"] = a.ArrivedAt ? jsontext::str(format::iso(*a.ArrivedAt)) : OJson();
    p["VisitId"] = jsontext::strOrNull(a.VisitId);
    p["Notes"] = jsontext::str(a.Notes);
    p["DeptId"] = jsontext::str(a.DeptId);
    p["ForDoctor"] = jsontext::str(a.ForDoctor);
    if (!a.DeptId.isEmpty()) {
        // Without a known department of kind 1 the Charges key is left out altogether, not sent as
        // null.
        const auto dept = med.dept(a.DeptId);
        if (dept && dept->kind == 1) p["Charges"] = MedCharge::payloadOf(a.Charges);
    }
    return p;
}

// Inside the save's transaction, so that two arrivals saved at once never share a number.
QCoro::Task<long long> nextQueueNo(ClinicTx& tx, const MedAppt& a, bool perDept) {
    const QDate day = a.StartAt.date();
    // The inner MAX picks the larger of a row's two numbers, the outer one the largest of the day.
    // Rows with 7 and 3, and with 0 and 9, give 9, so the next number is 10; a day without rows
    // gives 0 and starts at 1.
    QString sql = QStringLiteral(
        "SELECT IFNULL(MAX(MAX(QueueNo, LocalQueueNo)), 0) FROM MedAppt WHERE Scope = ? AND StartAt >= ? "
        "AND StartAt < ?");
    QVariantList args{a.Scope, dayStart(day), dayStart(day.addDays(1))};
    // Each department then counts from 1 by itself, and appointments with an empty DeptId share
    // one count of their own.
    if (perDept) {
        sql += QStringLiteral(" AND DeptId = ?");
        args.append(a.DeptId);
    }
    QCoro::Task<qint64> reading = tx.scalarInt(sql, args);
    co_return 1 + co_await reading;
}

// Callers bind scope, start and end first, in this order, and append the arguments of further
// conditions after them.
QString rangeSql() {
    return QStringLiteral("FROM MedAppt WHERE Scope = ? AND StartAt >= ? AND StartAt < ?");
}

// Arrived and called-in patients first, then booked ones, then the rest.
int groupOf(const MedAppt& a) {
    if (a.Status == 1 || a.Status == 2) return 0;
    return a.Status == 0 ? 1 : 2;
}

// Server numbers before provisional ones.
long long queueOrder(const MedAppt& a) {
    // Outside the first group numbers play no part: equal values here leave the order to StartAt.
    if (groupOf(a) != 0) return 0;
    // A provisional 3 sorts as 1003, so it comes after a server number 12.
    return a.QueueNo > 0 ? a.QueueNo : a.LocalQueueNo + 1000;
}

// Holds one day at a time. The list is shared and const, so a caller still showing it keeps it
// intact when the slot is refilled.
struct DayCache {
    QString key;
    MedStore::DayList list;
};

DayCache& dayCache() {
    static DayCache c;
    return c;
}

// Today's date is in the key as well, so a list made before midnight no longer matches after it,
// even for the same day.
QString dayTail(const QDate& day) {
    return u'|' + format::ymd(day) + u'|' + format::ymd(format::today());
}

}  // namespace

// Empty when no database is open; callers must test for that, because every string starts with an
// empty one. The closing bar keeps one scope from matching a longer one that begins with it.
QString med_store::_moneyKeyHead(const QString& scope) {
    const std::shared_ptr<ClinicDb> db = LocalStore::current();
    if (!db) return {};
    return QString::number(db->serial()) + u'|' + LocalStore::owner() + u'|' + scope + u'|';
}

// The caller's record is filled in along the way and used across suspensions, so it must stay
// alive until the task ends.
QCoro::Task<> MedStore::saveAppt(MedAppt& appt) {
    if (appt.Id.isEmpty()) appt.Id = newId();
    appt.Scope = AppSession::clinicScope();
    appt.Dirty = true;
    const MedEssentials& med = AppSession::med();
    if (appt.DeptId.isEmpty() && !appt.DoctorUser.isEmpty()) appt.DeptId = doctorsDept(med, appt.DoctorUser);
    // A record that already has a number of either kind keeps it, so saving an arrived patient
    // again does not move them in the queue.
    const bool numbered =
        (appt.Status == 1 || appt.Status == 2) && appt.QueueNo == 0 && appt.LocalQueueNo == 0;
    const bool perDept = med.queuePerDept;
    appt.pack();
    // The payload holds neither queue number, so it can be built before the transaction assigns
    // the local one.
    const PendingOp op = PendingOp::make(AppSession::scope(), QStringLiteral("appt"), appt.Id,
                                         jsontext::dump(apptPayload(appt, med)),
                                         format::ymdHm(appt.StartAt) + u' ' + appt.PatientName);

    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> saving = db->transaction([&appt, &op, numbered, perDept](ClinicTx& tx) -> QCoro::Task<> {
        if (numbered) {
            QCoro::Task<long long> numbering = nextQueueNo(tx, appt, perDept);
            appt.LocalQueueNo = co_await numbering;
        }
        // Read inside the transaction that writes, so no other write can change the bill between
        // the two. A new appointment has no row and keeps its own values.
        QCoro::Task<QList<DbRow>> reading = tx.rows(
            QStringLiteral(
                "SELECT BillIid, BillTotal, Paid, PendingPaid, BillQueued, BillIns, BillGross, BillMoved, "
                "BillComp, BillApproval, BillClaim, PayCover, PayManual, PayEst FROM MedAppt WHERE Id = ?"),
            {appt.Id});
        const QList<DbRow> stored = co_await reading;
        if (!stored.isEmpty()) keepStoredBill(appt, stored.first());
        // toRow must come after the numbering and the bill merge, or the row would be written
        // without them.
        QCoro::Task<> writing =
            writeBillRow(tx, QStringLiteral("MedAppt"), appt.Id, appt.toRow().toMap(), op);
        co_await writing;
    });
    co_await saving;
    QCoro::Task<> paying = med_store::_readPay(appt, appt.Id, QStringLiteral("MedAppt"));
    co_await paying;
}

// Leaves the record untouched when the row is missing. A null PayEst becomes -1, which keeps "no
// estimate" apart from an estimate of 0.
QCoro::Task<> med_store::_readPay(InsBill& record, QString id, QString table) {
    const QString sql = QStringLiteral("SELECT PayCover, PayManual, PayEst FROM ") + billTable(table) +
                        QStringLiteral(" WHERE Id = ?");
    QCoro::Task<QList<DbRow>> reading = storequery::rows(sql, {id});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return;
    const DbRow& row = found.first();
    record.PayCover = rowread::textOr(row, QStringLiteral("PayCover"));
    record.PayManual = rowread::truth(row, QStringLiteral("PayManual"));
    record.PayEst = rowread::realOrNull(row, QStringLiteral("PayEst")).value_or(-1);
}

QCoro::Task<std::optional<MedAppt>> MedStore::getAppt(QString id) {
    QCoro::Task<QList<DbRow>> reading =
        storequery::rows(QStringLiteral("SELECT * FROM MedAppt WHERE Id = ?"), {id});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return std::nullopt;
    co_return MedAppt::fromRow(found.first());
}

QCoro::Task<std::optional<MedVisit>> MedStore::getVisit(QString id) {
    QCoro::Task<QList<DbRow>> reading =
        storequery::rows(QStringLiteral("SELECT * FROM MedVisit WHERE Id = ?"), {id});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return std::nullopt;
    co_return MedVisit::fromRow(found.first());
}

// The end day is excluded: from the 3rd to the 10th returns the 3rd to the 9th. An absent deptId
// means no filter, while an empty string selects the appointments without a department.
QCoro::Task<QList<MedAppt>> MedStore::apptsBetween(QString scope, QDate from, QDate to,
                                                   std::optional<QString> deptId,
                                                   std::optional<QString> doctor) {
    QString sql = QStringLiteral("SELECT * ") + rangeSql();
    QVariantList args{scope, dayStart(from), dayStart(to)};
    if (doctor) {
        // Both sides lowered by the same rule, so a name matches itself whatever its letters.
        sql += QStringLiteral(" AND lower(DoctorUser) = lower(?)");
        args.append(*doctor);
    }
    if (deptId) {
        sql += QStringLiteral(" AND DeptId = ?");
        args.append(*deptId);
    }
    sql += QStringLiteral(" ORDER BY StartAt");
    // A week of a busy book is thousands of rows: made into records off the UI thread, in slices.
    QCoro::Task<QList<MedAppt>> reading = storequery::readMany<MedAppt>(sql, args);
    co_return co_await reading;
}

// Appointments with status 5 are not counted, and a day with nothing to count is missing from the
// map instead of holding 0.
QCoro::Task<QMap<QString, int>> MedStore::apptCounts(QString scope, QDate from, QDate to) {
    QCoro::Task<QList<DbRow>> reading =
        storequery::rows(QStringLiteral("SELECT substr(StartAt, 1, 10) AS Day, COUNT(*) AS N ") + rangeSql() +
                             QStringLiteral(" AND Status <> 5 GROUP BY Day"),
                         {scope, dayStart(from), dayStart(to)});
    const QList<DbRow> found = co_await reading;
    QMap<QString, int> out;
    for (const DbRow& r : found)
        out.insert(r.value(QStringLiteral("Day")).toString(), r.value(QStringLiteral("N")).toInt());
    co_return out;
}

QCoro::Task<MedStore::DayList> MedStore::apptsForDay(QString scope, QDate day) {
    QCoro::Task<QString> keying = med_store::_moneyKey(scope);
    // The key is taken before the query: should it change while the rows are read, the list is
    // filed under the old key and the next call reads again.
    const QString key = co_await keying + dayTail(day);
    if (dayCache().list && dayCache().key == key)
        co_return DayList(dayCache().list);  // a copy: QCoro moves from lvalues

    QCoro::Task<QList<DbRow>> reading = storequery::rows(QStringLiteral("SELECT * ") + rangeSql(),
                                                         {scope, dayStart(day), dayStart(day.addDays(1))});
    const QList<DbRow> found = co_await reading;
    QList<MedAppt> list;
    list.reserve(found.size());
    for (const DbRow& r : found) list.append(MedAppt::fromRow(r));
    // Server number 4 comes before provisional 1 (1001), and both before a booked patient, however
    // early the booking. Full ties keep the order in which the rows were read.
    std::stable_sort(list.begin(), list.end(), [](const MedAppt& a, const MedAppt& b) {
        if (groupOf(a) != groupOf(b)) return groupOf(a) < groupOf(b);
        if (queueOrder(a) != queueOrder(b)) return queueOrder(a) < queueOrder(b);
        return a.StartAt < b.StartAt;
    });
    DayList made = std::make_shared<const QList<MedAppt>>(std::move(list));
    dayCache() = {key, made};
    co_return made;
}

// Never waits or queries. Only the two ends of the key are compared, so a list whose middle part
// has since changed is still returned; apptsForDay compares the whole key.
MedStore::DayList MedStore::apptsForDayNow(const QString& scope, QDate day) {
    const DayCache& c = dayCache();
    const QString head = med_store::_moneyKeyHead(scope);
    if (head.isEmpty() || !c.list) return nullptr;

    if (!c.key.startsWith(head) || !c.key.endsWith(dayTail(day))) return nullptr;
    return c.list;
}
