// MedStore: what the server's acceptance of a pushed outbox entry changes in the local rows. A row
// stays dirty while a later entry of the same record waits; that entry is rebased onto the stamp or
// version the server has just issued, so it does not look like an edit of an outdated copy.
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

namespace {

// The base an entry's payload carries under the key; none when the payload is not an object or lacks it.
using Base = std::optional<OJson>;

Base baseIn(const OJson& payload, const char* key) {
    if (!payload.is_object()) return std::nullopt;
    const auto it = payload.find(key);
    return it == payload.end() ? Base() : Base(*it);
}

Base baseOf(const PendingOp& op, const char* key) {
    const auto payload = jsontext::parse(op.payloadJson);
    return payload ? baseIn(*payload, key) : Base();
}

std::optional<long long> wholeBase(const Base& base) {
    if (!base || !base->is_number_integer()) return std::nullopt;
    return base->get<long long>();
}

// The entries of the same record queued after the acknowledged one (while it was in flight).
QCoro::Task<QList<DbRow>> savedSince(ClinicTx& tx, const PendingOp& op) {
    QCoro::Task<QList<DbRow>> reading =
        tx.rows(QStringLiteral(
                    "SELECT Id, PayloadJson FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ? AND "
                    "Id > ?"),
                {op.scope, op.kind, op.recordId, op.id});
    co_return co_await reading;
}

// Later entries that were edited from the acknowledged base now continue from the new one; an entry
// edited from another base (a change made elsewhere) keeps it.
QCoro::Task<> rebase(ClinicTx& tx, const QList<DbRow>& later, const char* key, const Base& old,
                     long long now) {
    QList<SqlStep> steps;
    for (const DbRow& r : later) {
        const auto payload = jsontext::parse(r.value(QStringLiteral("PayloadJson")).toString());
        if (!payload || !payload->is_object() || baseIn(*payload, key) != old) continue;
        OJson moved = *payload;
        moved[key] = now;
        steps.append({QStringLiteral("UPDATE PendingOp SET PayloadJson = ? WHERE Id = ?"),
                      QVariantList{jsontext::dump(moved), r.value(QStringLiteral("Id"))}});
    }
    QCoro::Task<> writing = tx.runBatch(steps);
    co_await writing;
}

// One update whose first argument is the row's new Dirty: 1 while a later entry of the record waits.
QCoro::Task<> markRow(ClinicTx& tx, PendingOp op, QString sql, QVariantList rest) {
    QCoro::Task<QList<DbRow>> reading = savedSince(tx, op);
    const QList<DbRow> later = co_await reading;
    QCoro::Task<> writing = tx.exec(sql, QVariantList{later.isEmpty() ? 0 : 1} + rest);
    co_await writing;
}

// The same statement on visits and on tickets: the id belongs to one of them.
QCoro::Task<> onBothBills(ClinicTx& tx, QString setClause, QVariantList args) {
    QList<SqlStep> steps;
    for (const char* table : {"MedVisit", "MedAppt"})
        steps.append({QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ") + setClause +
                          QStringLiteral(" WHERE Id = ?"),
                      args});
    QCoro::Task<> writing = tx.runBatch(steps);
    co_await writing;
}

// Runs one acknowledgement as a transaction of its own.
template <typename Mark>
QCoro::Task<> inOwnTransaction(Mark mark) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> marking = db->transaction([&mark](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> step = mark(tx);
        co_await step;
    });
    co_await marking;
}

}  // namespace

QCoro::Task<> MedStore::markSynced(PendingOp op, long long fileNo, long long registryState, long long stamp) {
    QCoro::Task<> marking = inOwnTransaction(
        [&](ClinicTx& tx) { return markSynced(tx, op, fileNo, registryState, stamp); });
    co_await marking;
}

QCoro::Task<> MedStore::markSynced(ClinicTx& tx, PendingOp op, long long fileNo, long long registryState,
                                   long long stamp) {
    const Base base = baseOf(op, "BaseStamp");
    QCoro::Task<QList<DbRow>> reading = savedSince(tx, op);
    const QList<DbRow> later = co_await reading;
    QCoro::Task<> rebasing = rebase(tx, later, "BaseStamp", base, stamp);
    co_await rebasing;
    QCoro::Task<> writing = tx.exec(
        QStringLiteral(
            "UPDATE MedPatient SET FileNo = ?, RegistryState = ?, ServerStamp = ?, Dirty = ? WHERE "
            "Id = ?"),
        {fileNo, registryState, stamp, later.isEmpty() ? 0 : 1, op.recordId});
    co_await writing;
    // Recorded inside the transaction, after its last statement: a save waiting for it must already
    // see the entry, and a failed statement must not leave it recorded.
    const auto replaced = wholeBase(base);
    if (!replaced || *replaced == stamp) co_return;
    auto& own = med_store::_ownPatientStamps();
    const auto previous = own.constFind(op.recordId);
    med_store::OwnStamps next;
    if (previous != own.cend() && previous->latest == *replaced) next.earlier = previous->earlier;
    next.earlier.insert(*replaced);
    next.latest = stamp;
    own.insert(op.recordId, next);
}

QCoro::Task<> MedStore::markVisitSynced(PendingOp op, long long version, long long stamp,
                                        std::optional<QString> verifyCode) {
    QCoro::Task<> marking = inOwnTransaction(
        [&](ClinicTx& tx) { return markVisitSynced(tx, op, version, stamp, verifyCode); });
    co_await marking;
}

QCoro::Task<> MedStore::markVisitSynced(ClinicTx& tx, PendingOp op, long long version, long long stamp,
                                        std::optional<QString> verifyCode) {
    QCoro::Task<QList<DbRow>> finding =
        tx.rows(QStringLiteral("SELECT * FROM MedVisit WHERE Id = ?"), {op.recordId});
    const QList<DbRow> stored = co_await finding;
    // Deleted here meanwhile: nothing left to record, and later entries are not ours to touch.
    if (stored.isEmpty()) co_return;
    const Base base = baseOf(op, "BaseVersion");
    QCoro::Task<QList<DbRow>> reading = savedSince(tx, op);
    const QList<DbRow> later = co_await reading;
    QCoro::Task<> rebasing = rebase(tx, later, "BaseVersion", base, version);
    co_await rebasing;
    MedVisit v = MedVisit::fromRow(stored.first());
    v.Version = version;
    v.ServerStamp = stamp;
    v.Dirty = !later.isEmpty();
    if (v.Rx && verifyCode && !verifyCode->isEmpty()) v.Rx->VerifyCode = *verifyCode;
    v.pack();
    QCoro::Task<> writing = tx.upsert(QStringLiteral("MedVisit"), v.toRow().toMap());
    co_await writing;
    const auto from = wholeBase(base);
    if (!from || *from >= version) co_return;
    auto& own = med_store::_ownVisitSteps();
    const auto previous = own.constFind(op.recordId);
    const long long first = previous != own.cend() && previous->version == *from ? previous->firstBase : *from;
    own.insert(op.recordId, med_store::OwnSteps{first, version});
}

QCoro::Task<> MedStore::markApptSynced(PendingOp op, long long queueNo, long long stamp) {
    QCoro::Task<> marking =
        inOwnTransaction([&](ClinicTx& tx) { return markApptSynced(tx, op, queueNo, stamp); });
    co_await marking;
}

QCoro::Task<> MedStore::markApptSynced(ClinicTx& tx, PendingOp op, long long queueNo, long long stamp) {
    // Appointment payloads carry no base: nothing to rebase. A queue number of 0 keeps the stored one.
    QCoro::Task<> marking =
        markRow(tx, op,
                QStringLiteral("UPDATE MedAppt SET Dirty = ?, QueueNo = CASE WHEN ? > 0 THEN "
                               "? ELSE QueueNo END, ServerStamp = ? WHERE Id = ?"),
                {queueNo, queueNo, stamp, op.recordId});
    co_await marking;
}

QCoro::Task<> MedStore::markAttachmentSynced(PendingOp op, long long stamp) {
    QCoro::Task<> marking = inOwnTransaction([&](ClinicTx& tx) { return markAttachmentSynced(tx, op, stamp); });
    co_await marking;
}

QCoro::Task<> MedStore::markAttachmentSynced(ClinicTx& tx, PendingOp op, long long stamp) {
    QCoro::Task<> marking =
        markRow(tx, op, QStringLiteral("UPDATE MedAttachment SET Dirty = ?, ServerStamp = ? WHERE Id = ?"),
                {stamp, op.recordId});
    co_await marking;
}

QCoro::Task<> MedStore::markResultSynced(PendingOp op, long long stamp) {
    QCoro::Task<> marking = inOwnTransaction([&](ClinicTx& tx) { return markResultSynced(tx, op, stamp); });
    co_await marking;
}

QCoro::Task<> MedStore::markResultSynced(ClinicTx& tx, PendingOp op, long long stamp) {
    QCoro::Task<> marking =
        markRow(tx, op, QStringLiteral("UPDATE MedResult SET Dirty = ?, ServerStamp = ? WHERE Id = ?"),
                {stamp, op.recordId});
    co_await marking;
}

QCoro::Task<> MedStore::markPaid(QString id, double amount, double paid) {
    QCoro::Task<> marking = inOwnTransaction([&](ClinicTx& tx) { return markPaid(tx, id, amount, paid); });
    co_await marking;
}

QCoro::Task<> MedStore::markPaid(ClinicTx& tx, QString id, double amount, double paid) {
    QCoro::Task<> writing = onBothBills(
        tx, QStringLiteral("PendingPaid = MAX(0, COALESCE(PendingPaid, 0) - ?), Paid = ?"), {amount, paid, id});
    co_await writing;
}

QCoro::Task<> MedStore::markBilled(QString id, long long iid, double total, double paid, double ins,
                                   double gross, double moved, QString compId,
                                   std::optional<QString> approvalNo, long long claim) {
    QCoro::Task<> marking = inOwnTransaction([&](ClinicTx& tx) {
        return markBilled(tx, id, iid, total, paid, ins, gross, moved, compId, approvalNo, claim);
    });
    co_await marking;
}

QCoro::Task<> MedStore::markBilled(ClinicTx& tx, QString id, long long iid, double total, double paid,
                                   double ins, double gross, double moved, QString compId,
                                   std::optional<QString> approvalNo, long long claim) {
    // A reply without an approval number must not wipe the one the desk entered.
    const QVariant approval = approvalNo ? QVariant(*approvalNo) : QVariant();
    QCoro::Task<> writing = onBothBills(
        tx,
        QStringLiteral(
            "BillIid = ?, BillTotal = ?, Paid = ?, BillQueued = 0, BillIns = ?, BillGross = ?, "
            "BillMoved = ?, BillComp = ?, BillApproval = COALESCE(?, BillApproval), BillClaim = ?"),
        {iid, total, paid, ins, gross, moved, compId, approval, claim, id});
    co_await writing;
}

QCoro::Task<> MedStore::dropPending(PendingOp op) {
    static const QHash<QString, QString> tableOf{{QStringLiteral("patient"), QStringLiteral("MedPatient")},
                                                 {QStringLiteral("visit"), QStringLiteral("MedVisit")},
                                                 {QStringLiteral("appt"), QStringLiteral("MedAppt")},
                                                 {QStringLiteral("result"), QStringLiteral("MedResult")},
                                                 {QStringLiteral("att"), QStringLiteral("MedAttachment")}};
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> dropping = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> removing = tx.exec(QStringLiteral("DELETE FROM PendingOp WHERE Id = ?"), {op.id});
        co_await removing;
        const QString table = tableOf.value(op.kind);
        if (table.isEmpty()) co_return;
        QCoro::Task<qint64> counting = tx.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ?"),
            {op.scope, op.kind, op.recordId});
        if (co_await counting > 0) co_return;
        QCoro::Task<> marking =
            tx.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Dirty = 0 WHERE Id = ?"), {op.recordId});
        co_await marking;
    });
    co_await dropping;
}
