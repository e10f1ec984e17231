// MedStore: bill requests, desk payments, the payer chosen by hand and approval numbers.
// The in-memory record follows the store: it changes only once the change is committed, and only
// where a row did change, so a screen never shows a payment or payer that was not kept.
#include <QMetaType>
#include <memory>

#include "core/text/format.h"
#include "data/db/clinic_db.h"
#include "data/db/sqlite_conn.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

namespace {

// The tableOf and dateOf overloads let one template serve visits and tickets: the argument's type
// picks the table and the date at compile time. The name is joined into the SQL text because
// SQLite cannot bind a table name as a parameter, so it has to stay a fixed literal.
QString tableOf(const MedVisit&) {
    return QStringLiteral("MedVisit");
}
QString tableOf(const MedAppt&) {
    return QStringLiteral("MedAppt");
}
QDateTime dateOf(const MedVisit& visit) {
    return visit.VisitDate;
}
QDateTime dateOf(const MedAppt& ticket) {
    return ticket.StartAt;
}

QString descr(const QString& dateText, double amount) {
    return dateText + QStringLiteral(" \u00B7 ") + format::n0(amount);
}

bool isNumericValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            return true;
        default:
            return false;
    }
}

// The rows the statement changed, read on the same connection before anything else can run there.
QCoro::Task<qint64> changedRows(ClinicTx& tx, QString sql, QVariantList args) {
    // SQLite's changes() counts the rows the WHERE matched, even when the new values equal the old
    // ones. Writing the same approval twice therefore still gives 1, and 0 means that no row
    // matched.
    QCoro::Task<> writing = tx.exec(sql, args);
    co_await writing;
    QCoro::Task<qint64> counting = tx.scalarInt(QStringLiteral("SELECT changes()"));
    co_return co_await counting;
}

// Marks the stored row as queued and adds the "bill" entry to the outbox in one transaction, so
// neither is kept without the other. The record is touched last, from values the transaction
// brought out, and stays as it was if the transaction throws.
template <class Bill>
QCoro::Task<> queueBillOf(Bill& bill, QString dateText, QString approval) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QString table = tableOf(bill);
    const QString id = bill.Id;
    const QString scope = AppSession::scope();
    const QString trimmed = approval.trimmed();
    QString cover;
    qint64 marked = 0;
    // The lambda may hold references to these locals because the transaction is awaited below,
    // before any of them goes out of scope.
    QCoro::Task<> queueing = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        // The payer and the estimate come from the stored row and not from the record passed in,
        // which may be older. Reading them inside the transaction ties them to the same state the
        // mark is written on.
        QCoro::Task<QList<DbRow>> reading =
            tx.rows(QStringLiteral("SELECT PayCover, PayEst, ChargesJson FROM ") + table +
                        QStringLiteral(" WHERE Id = ?"),
                    {id});
        const QList<DbRow> found = co_await reading;
        double amount = 0;
        if (!found.isEmpty()) {
            const DbRow& row = found.first();
            cover = rowread::textOr(row, QStringLiteral("PayCover"));
            const QVariant est = row.value(QStringLiteral("PayEst"));
            // An estimate of 0 counts as an answer: PayEst 0 gives an amount of 0, while null,
            // text or -1 falls back to the total of the charges. The amount goes into the entry's
            // description alone; the payload carries no sum.
            if (isNumericValue(est) && est.toDouble() >= 0)
                amount = est.toDouble();
            else
                amount = med_store::_chargesTotal(rowread::textOr(row, QStringLiteral("ChargesJson")));
        }
        QCoro::Task<qint64> marking =
            changedRows(tx,
                        QStringLiteral("UPDATE ") + table +
                            QStringLiteral(" SET BillQueued = 1, BillApproval = ? WHERE Id = ?"),
                        {trimmed, id});
        marked = co_await marking;
        OJson payload = OJson::object();
        payload["VisitId"] = jsontext::str(id);
        // The approval number travels only along with a payer. Without one the payload holds just
        // VisitId, although the trimmed number is still stored in BillApproval.
        if (!cover.isEmpty()) {
            payload["CoverId"] = jsontext::str(cover);
            if (!trimmed.isEmpty()) payload["ApprovalNo"] = jsontext::str(trimmed);
        }
        QCoro::Task<> adding =
            LocalStore::enqueue(tx, PendingOp::make(scope, QStringLiteral("bill"), id,
                                                    jsontext::dump(payload), descr(dateText, amount)));
        co_await adding;
    });
    co_await queueing;
    if (marked == 0) co_return;  // not stored: the entry still goes, the record shows no change
    bill.PayCover = cover;
    bill.BillApproval = trimmed;
    bill.BillQueued = true;
}

// Takes a payment of the given amount against the bill: PendingPaid goes up in the row and a "pay"
// entry joins the outbox. The new id serves both as the entry's id and as PayId in its payload.
template <class Bill>
QCoro::Task<> queuePayOf(Bill& bill, double amount) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QString table = tableOf(bill);
    const QString id = bill.Id;
    const QString payId = MedStore::newId();
    OJson payload = OJson::object();
    payload["PayId"] = jsontext::str(payId);
    payload["VisitId"] = jsontext::str(id);
    payload["Amount"] = amount;
    payload["Note"] = "";
    const PendingOp op = PendingOp::make(AppSession::scope(), QStringLiteral("pay"), payId,
                                         jsontext::dump(payload), descr(format::ymd(dateOf(bill)), amount));
    // Summed in binary fractions, cents leave remainders (0.1 + 0.2 is not 0.3) that a later lowering
    // would not take away: the sum is kept in cents.
    const QString adding = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET PendingPaid = ") +
                           med_store::_centsSql(QStringLiteral("COALESCE(PendingPaid, 0) + ?")) +
                           QStringLiteral(" WHERE Id = ?");
    // The entry's statements are prepared here, since the worker's job below runs plain SQL on the
    // connection and cannot await LocalStore::enqueue as queueBillOf does.
    const QList<SqlStep> queueing = LocalStore::enqueueSteps(op);
    // One job of the worker: a payment is taken while its screen repaints, and no statement of it
    // waits for the screen's thread between the row and the outbox entry.
    auto changed = std::make_shared<qint64>(0);
    // Everything is captured by value, and the count sits in a shared pointer, because the job
    // runs on the worker and must not reach into this coroutine's locals or the record.
    QCoro::Task<> paying = db->wholeTransaction([adding, amount, id, queueing, changed](SqliteConn& c) {
        // The count has to be read right after this update: the outbox statements that follow
        // would replace it with their own.
        c.exec(adding, {amount, id});
        *changed = c.changes();
        // A step without arguments runs with an empty list. The entry is queued even when the
        // update matched no row; only the record's change below depends on the count.
        for (const auto& [sql, args] : queueing) c.exec(sql, args.value_or(QVariantList{}));
    });
    co_await paying;
    // Adds to the record's own PendingPaid with the same rounding as the SQL, so row and record
    // agree to the cent if they did before.
    if (*changed > 0) bill.PendingPaid = InsBill::roundCents(bill.PendingPaid + amount);
}

// Stores a payer chosen by hand together with the estimate that follows from it. Without a
// patient, or when coverById finds nothing for the id, the estimate is made with no cover, but the
// chosen id is stored all the same.
template <class Bill>
QCoro::Task<> setPayerOf(Bill& bill, QString coverId, std::optional<MedPatient> patient) {
    const std::optional<InsCover> cover = patient ? patient->coverById(coverId) : std::nullopt;
    const double estimate = MedStore::payEstOf(bill.Charges, cover);
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    // The WHERE clause guards the change at the moment of writing: a bill that was issued or
    // queued meanwhile matches no row, whatever the record in memory still says. PayManual = 1 is
    // set in the same statement, so the choice and its estimate cannot part.
    const QString sql = QStringLiteral("UPDATE ") + tableOf(bill) +
                        QStringLiteral(
                            " SET PayCover = ?, PayManual = 1, PayEst = ? WHERE Id = ? AND BillIid <= 0 AND "
                            "BillQueued = 0");
    const QVariantList args{coverId, estimate, bill.Id};
    qint64 changed = 0;
    // A transaction only so that the count read after the update is this update's.
    QCoro::Task<> storing = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<qint64> updating = changedRows(tx, sql, args);
        changed = co_await updating;
    });
    co_await storing;
    if (changed == 0) co_return;  // billed, queued or not stored: the bill keeps its payer
    bill.PayCover = coverId;
    bill.PayManual = true;
    bill.PayEst = estimate;
}

// Stores the approval number exactly as given, without the trimming that queueBillOf does, and
// adds nothing to the outbox.
template <class Bill>
QCoro::Task<> setApprovalOf(Bill& bill, QString approval) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QString id = bill.Id;
    qint64 changed = 0;
    QCoro::Task<> storing = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        // The id is tried in both tables whatever the record's type, and the counts are added up.
        // One matching row in either table is enough for the record to change.
        for (const QString table : {QStringLiteral("MedVisit"), QStringLiteral("MedAppt")}) {
            QCoro::Task<qint64> updating = changedRows(
                tx, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET BillApproval = ? WHERE Id = ?"),
                {approval, id});
            changed += co_await updating;
        }
    });
    co_await storing;
    if (changed > 0) bill.BillApproval = approval;
}

}  // namespace

QCoro::Task<> MedStore::queueBill(MedVisit& visit, QString approval) {
    return med_store::_queueBill(visit, format::ymd(visit.VisitDate), std::move(approval));
}

QCoro::Task<> MedStore::queueApptBill(MedAppt& ticket, QString approval) {
    return med_store::_queueBill(ticket, format::ymd(ticket.StartAt), std::move(approval));
}

// The inner brackets make the whole sum get multiplied: without them "COALESCE(PendingPaid, 0) +
// ?" would scale the second term alone. With 0.1 stored and 0.2 added, the sum 0.30000000000000004
// becomes about 30, rounds to 30 and ends as 0.3.
QString med_store::_centsSql(const QString& expression) {
    // SQLite's ROUND without digits rounds halves away from zero on the binary value, as std::round.
    return QStringLiteral("ROUND((") + expression + QStringLiteral(") * 100) / 100.0");
}

QCoro::Task<> med_store::_queueBill(MedVisit& visit, QString dateText, QString approval) {
    return queueBillOf(visit, std::move(dateText), std::move(approval));
}

QCoro::Task<> med_store::_queueBill(MedAppt& ticket, QString dateText, QString approval) {
    return queueBillOf(ticket, std::move(dateText), std::move(approval));
}

QCoro::Task<> MedStore::queuePay(MedVisit& visit, double amount) {
    return queuePayOf(visit, amount);
}

QCoro::Task<> MedStore::queueApptPay(MedAppt& ticket, double amount) {
    return queuePayOf(ticket, amount);
}

QCoro::Task<> MedStore::setPayer(MedVisit& visit, QString coverId, std::optional<MedPatient> patient) {
    return setPayerOf(visit, std::move(coverId), std::move(patient));
}

QCoro::Task<> MedStore::setPayer(MedAppt& ticket, QString coverId, std::optional<MedPatient> patient) {
    return setPayerOf(ticket, std::move(coverId), std::move(patient));
}

// The in-memory counterpart of setPayer: it fills the same three fields but writes nothing to the
// store and does not check whether the bill is already queued or issued. A null patient gives an
// estimate without cover.
void MedStore::holdPayer(InsBill& bill, const QString& coverId, const QList<MedCharge>& charges,
                         const MedPatient* patient) {
    bill.PayCover = coverId;
    bill.PayManual = true;
    bill.PayEst = payEstOf(charges, patient ? patient->coverById(coverId) : std::nullopt);
}

QCoro::Task<> MedStore::setBillApproval(MedVisit& visit, QString approval) {
    return setApprovalOf(visit, std::move(approval));
}

QCoro::Task<> MedStore::setBillApproval(MedAppt& ticket, QString approval) {
    return setApprovalOf(ticket, std::move(approval));
}

// The sum from clinicDue is dropped; the call is made for its side effect of bringing the cached
// map to this scope. The map has to be copied out right after the await, since the next
// computation for another scope replaces it.
QCoro::Task<QHash<QString, double>> MedStore::owedByPatient(QString slug) {
    QCoro::Task<std::pair<double, int>> computing = clinicDue(slug);
    co_await computing;
    co_return med_store::_owedMap();
}

// Sums and counts the "pay" entries of one day that are still in the outbox. The day is matched on
// the first ten characters of CreatedAt, and json_valid keeps an entry with a damaged payload out
// of both the sum and the count.
QCoro::Task<std::pair<double, int>> MedStore::paysWaiting(QString scope, QDate day) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> reading = db->rows(
        QStringLiteral(
            "SELECT COALESCE(SUM(json_extract(PayloadJson, '$.Amount')), 0) AS Amount, COUNT(*) AS N "
            "FROM PendingOp WHERE Scope = ? AND Kind = 'pay' AND json_valid(PayloadJson) AND "
            "substr(CreatedAt, 1, 10) = ?"),
        {scope, format::ymd(day)});
    const QList<DbRow> rows = co_await reading;
    if (rows.isEmpty()) co_return std::pair<double, int>{0, 0};
    // The sum is added up in binary fractions, so it is rounded to cents once at the end. COALESCE
    // has already made it 0 for a day without payments.
    co_return std::pair<double, int>{InsBill::roundCents(rows[0].value(QStringLiteral("Amount")).toDouble()),
                                     rows[0].value(QStringLiteral("N")).toInt()};
}
