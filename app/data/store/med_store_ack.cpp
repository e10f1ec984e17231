// MedStore: what the server's acceptance of a pushed outbox entry changes in the local rows. A row
// stays dirty while a later entry of the same record waits; that entry is rebased onto the stamp or
// version the server has just issued, so it does not look like an edit of an outdated copy.
#include "core/async/settled.h"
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

const QString& deleteEntrySql() {
    static const QString sql = QStringLiteral("DELETE FROM PendingOp WHERE Id = ?");
    return sql;
}

// The entries of the same record queued after the acknowledged one (while it was in flight).
QList<DbRow> savedSince(SqliteConn& c, const PendingOp& op) {
    return c
        .query(QStringLiteral(
                   "SELECT Id, PayloadJson FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ? AND "
                   "Id > ?"),
               {op.scope, op.kind, op.recordId, op.id})
        .maps();
}

// Later entries that were edited from the acknowledged base now continue from the new one; an entry
// edited from another base (a change made elsewhere) keeps it.
void rebase(SqliteConn& c, const QList<DbRow>& later, const char* key, const Base& old, long long now) {
    for (const DbRow& r : later) {
        const auto payload = jsontext::parse(r.value(QStringLiteral("PayloadJson")).toString());
        if (!payload || !payload->is_object() || baseIn(*payload, key) != old) continue;
        OJson moved = *payload;
        moved[key] = now;
        c.exec(QStringLiteral("UPDATE PendingOp SET PayloadJson = ? WHERE Id = ?"),
               {jsontext::dump(moved), r.value(QStringLiteral("Id"))});
    }
}

// One update whose first argument is the row's new Dirty: 1 while a later entry of the record waits.
void markRow(SqliteConn& c, const PendingOp& op, const QString& sql, const QVariantList& rest) {
    const QList<DbRow> later = savedSince(c, op);
    c.exec(sql, QVariantList{later.isEmpty() ? 0 : 1} + rest);
}

// The same statement on visits and on tickets: the id belongs to one of them.
void onBothBills(SqliteConn& c, const QString& setClause, const QVariantList& args) {
    for (const char* table : {"MedVisit", "MedAppt"})
        c.exec(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ") + setClause +
                   QStringLiteral(" WHERE Id = ?"),
               args);
}

// A payment that waited in the outbox no longer does: the row's pending amount drops by it, never
// below 0, whether the server took it (its acknowledgement) or the user dropped it. In cents, as it
// was added: a remainder of a binary fraction would keep the row out of the clean-up before a full
// pull.
const QString& lowerPendingSql() {
    static const QString sql = QStringLiteral("PendingPaid = MAX(0, ") +
                               med_store::_centsSql(QStringLiteral("COALESCE(PendingPaid, 0) - ?")) +
                               QStringLiteral(")");
    return sql;
}

// A bill request that waited in the outbox no longer does, whether the server issued the bill (its
// acknowledgement) or the user dropped the request.
const QString& unqueuedBillSql() {
    static const QString sql = QStringLiteral("BillQueued = 0");
    return sql;
}

// Whether another entry of the same kind still waits for the entry's record.
bool othersWait(SqliteConn& c, const PendingOp& op) {
    return !c.query(QStringLiteral(
                        "SELECT 1 FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ? LIMIT 1"),
                    {op.scope, op.kind, op.recordId})
                .maps()
                .isEmpty();
}

// Takes back what a money entry put on its bill's row when it was queued. Runs after the entry's
// deletion: an entry already gone was acknowledged meanwhile, and its acknowledgement did it.
void undoMoneyEntry(SqliteConn& c, const PendingOp& op) {
    if (c.changes() == 0) return;
    if (op.kind == QStringLiteral("bill")) {
        if (!othersWait(c, op)) onBothBills(c, unqueuedBillSql(), {op.recordId});
        return;
    }
    const auto payload = jsontext::parse(op.payloadJson);
    if (!payload || !payload->is_object()) return;
    const Js pay(*payload);
    onBothBills(c, lowerPendingSql(), {pay.d(QStringLiteral("Amount")), pay.s(QStringLiteral("VisitId"))});
}

// The acceptances in order, each entry's deletion (when given) first. `work` runs on the worker;
// each `record` runs on this thread after COMMIT, when its work acknowledged anything, before
// anything waiting for the database runs.
QCoro::Task<> recordTogether(const std::shared_ptr<ClinicDb>& db,
                             const QList<MedStore::Acceptance>& accepted) {
    auto done = std::make_shared<QList<bool>>();
    QCoro::Task<> committing = db->wholeTransaction(
        [accepted, done](SqliteConn& c) {
            for (const MedStore::Acceptance& a : accepted) {
                if (a.sentEntry) c.exec(deleteEntrySql(), {*a.sentEntry});
                done->append(a.work(c));
            }
        },
        [accepted, done] {
            for (qsizetype i = 0; i < accepted.size(); ++i)
                if (done->at(i) && accepted[i].record) accepted[i].record();
        });
    co_await committing;
}

QCoro::Task<> recordOne(MedStore::Acceptance accepted) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> recording = recordTogether(db, {std::move(accepted)});
    co_await recording;
}

// An acceptance that is one update of the record's row, whose first argument is the row's new Dirty.
MedStore::Acceptance rowMarking(const PendingOp& op, const QString& sql, const QVariantList& rest,
                                std::optional<qint64> sentEntry) {
    return MedStore::Acceptance{[op, sql, rest](SqliteConn& c) {
                                    markRow(c, op, sql, rest);
                                    return true;
                                },
                                {},
                                sentEntry};
}

// The whole-number base of an entry's payload, read on the worker, for its `record` on this thread.
using SharedBase = std::shared_ptr<std::optional<long long>>;

}  // namespace

MedStore::Acceptance MedStore::patientAccepted(PendingOp op, long long fileNo, long long registryState,
                                               long long stamp, std::optional<qint64> sentEntry) {
    const SharedBase replaced = std::make_shared<std::optional<long long>>();
    return Acceptance{
        [op, fileNo, registryState, stamp, replaced](SqliteConn& c) {
            const Base base = baseOf(op, "BaseStamp");
            *replaced = wholeBase(base);
            const QList<DbRow> later = savedSince(c, op);
            rebase(c, later, "BaseStamp", base, stamp);
            c.exec(QStringLiteral("UPDATE MedPatient SET FileNo = ?, RegistryState = ?, ServerStamp = ?, "
                                  "Dirty = ? WHERE Id = ?"),
                   {fileNo, registryState, stamp, later.isEmpty() ? 0 : 1, op.recordId});
            return true;
        },
        [id = op.recordId, replaced, stamp] {
            // A save waiting for this acknowledgement must already see it.
            if (!*replaced || **replaced == stamp) return;
            auto& own = med_store::_ownPatientStamps();
            const auto previous = own.constFind(id);
            med_store::OwnStamps next;
            if (previous != own.cend() && previous->latest == **replaced) next.earlier = previous->earlier;
            next.earlier.insert(**replaced);
            next.latest = stamp;
            own.insert(id, next);
        },
        sentEntry};
}

MedStore::Acceptance MedStore::visitAccepted(PendingOp op, long long version, long long stamp,
                                             std::optional<QString> verifyCode,
                                             std::optional<qint64> sentEntry) {
    const SharedBase from = std::make_shared<std::optional<long long>>();
    return Acceptance{
        [op, version, stamp, verifyCode, from](SqliteConn& c) {
            const QList<DbRow> stored =
                c.query(QStringLiteral("SELECT * FROM MedVisit WHERE Id = ?"), {op.recordId}).maps();
            // Deleted here meanwhile: nothing left to record, and later entries are not ours to touch.
            if (stored.isEmpty()) return false;
            const Base base = baseOf(op, "BaseVersion");
            *from = wholeBase(base);
            const QList<DbRow> later = savedSince(c, op);
            rebase(c, later, "BaseVersion", base, version);
            MedVisit v = MedVisit::fromRow(stored.first());
            v.Version = version;
            v.ServerStamp = stamp;
            v.Dirty = !later.isEmpty();
            if (v.Rx && verifyCode && !verifyCode->isEmpty()) v.Rx->VerifyCode = *verifyCode;
            v.pack();
            const auto [sql, values] = ClinicDb::upsertStmt(QStringLiteral("MedVisit"), v.toRow().toMap());
            c.exec(sql, values);
            return true;
        },
        [id = op.recordId, from, version] {
            if (!*from || **from >= version) return;
            auto& own = med_store::_ownVisitSteps();
            const auto previous = own.constFind(id);
            const long long first =
                previous != own.cend() && previous->version == **from ? previous->firstBase : **from;
            own.insert(id, med_store::OwnSteps{first, version});
        },
        sentEntry};
}

MedStore::Acceptance MedStore::apptAccepted(PendingOp op, long long queueNo, long long stamp,
                                            std::optional<qint64> sentEntry) {
    // Appointment payloads carry no base: nothing to rebase.
    return rowMarking(
        op,
        QStringLiteral("UPDATE MedAppt SET Dirty = ?, QueueNo = CASE WHEN ? > 0 THEN ? ELSE QueueNo "
                       "END, ServerStamp = ? WHERE Id = ?"),
        {queueNo, queueNo, stamp, op.recordId}, sentEntry);
}

MedStore::Acceptance MedStore::attachmentAccepted(PendingOp op, long long stamp,
                                                  std::optional<qint64> sentEntry) {
    return rowMarking(op, QStringLiteral("UPDATE MedAttachment SET Dirty = ?, ServerStamp = ? WHERE Id = ?"),
                      {stamp, op.recordId}, sentEntry);
}

MedStore::Acceptance MedStore::resultAccepted(PendingOp op, long long stamp,
                                              std::optional<qint64> sentEntry) {
    return rowMarking(op, QStringLiteral("UPDATE MedResult SET Dirty = ?, ServerStamp = ? WHERE Id = ?"),
                      {stamp, op.recordId}, sentEntry);
}

MedStore::Acceptance MedStore::paidAccepted(QString id, double amount, double paid,
                                            std::optional<qint64> sentEntry) {
    return Acceptance{
        [id, amount, paid](SqliteConn& c) {
            onBothBills(c, lowerPendingSql() + QStringLiteral(", Paid = ?"), {amount, paid, id});
            return true;
        },
        {},
        sentEntry};
}

MedStore::Acceptance MedStore::billedAccepted(QString id, long long iid, double total, double paid,
                                              double ins, double gross, double moved, QString compId,
                                              std::optional<QString> approvalNo, long long claim,
                                              std::optional<qint64> sentEntry) {
    // A reply without an approval number must not wipe the one the desk entered. While a payment of
    // the bill waits in the outbox, the server's paid figure may already hold it (its reply was lost)
    // beside the pending amount: the payment's own acknowledgement brings the figure then.
    const QVariant approval = approvalNo ? QVariant(*approvalNo) : QVariant();
    const QVariantList args{iid, total, id, paid, ins, gross, moved, compId, approval, claim, id};
    return Acceptance{
        [args](SqliteConn& c) {
            onBothBills(c,
                        QStringLiteral("BillIid = ?, BillTotal = ?, Paid = CASE WHEN EXISTS (SELECT 1 FROM "
                                       "PendingOp WHERE Kind = 'pay' AND json_valid(PayloadJson) AND "
                                       "json_extract(PayloadJson, '$.VisitId') = ?) THEN Paid ELSE ? END, ") +
                            unqueuedBillSql() +
                            QStringLiteral(", BillIns = ?, BillGross = ?, BillMoved = ?, BillComp = ?, "
                                           "BillApproval = COALESCE(?, BillApproval), BillClaim = ?"),
                        args);
            return true;
        },
        {},
        sentEntry};
}

QCoro::Task<QList<std::exception_ptr>> MedStore::recordAccepted(std::shared_ptr<ClinicDb> db,
                                                                QList<Acceptance> accepted) {
    QList<std::exception_ptr> failures(accepted.size());
    if (accepted.isEmpty()) co_return failures;
    QCoro::Task<Settled<>> together = settle(recordTogether(db, accepted));
    const Settled<> all = co_await together;
    if (all) co_return failures;
    if (accepted.size() == 1) {
        failures[0] = all.failure;
        co_return failures;
    }
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        QCoro::Task<Settled<>> alone = settle(recordTogether(db, {accepted[i]}));
        const Settled<> one = co_await alone;
        failures[i] = one.failure;
    }
    co_return failures;
}

QCoro::Task<> MedStore::markSynced(PendingOp op, long long fileNo, long long registryState, long long stamp,
                                   std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(patientAccepted(op, fileNo, registryState, stamp, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markVisitSynced(PendingOp op, long long version, long long stamp,
                                        std::optional<QString> verifyCode, std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(visitAccepted(op, version, stamp, verifyCode, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markApptSynced(PendingOp op, long long queueNo, long long stamp,
                                       std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(apptAccepted(op, queueNo, stamp, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markAttachmentSynced(PendingOp op, long long stamp, std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(attachmentAccepted(op, stamp, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markResultSynced(PendingOp op, long long stamp, std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(resultAccepted(op, stamp, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markPaid(QString id, double amount, double paid, std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(paidAccepted(id, amount, paid, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::markBilled(QString id, long long iid, double total, double paid, double ins,
                                   double gross, double moved, QString compId,
                                   std::optional<QString> approvalNo, long long claim,
                                   std::optional<qint64> sentEntry) {
    QCoro::Task<> recording = recordOne(
        billedAccepted(id, iid, total, paid, ins, gross, moved, compId, approvalNo, claim, sentEntry));
    co_await recording;
}

QCoro::Task<> MedStore::dropPending(PendingOp op) {
    static const QHash<QString, QString> tableOf{{QStringLiteral("patient"), QStringLiteral("MedPatient")},
                                                 {QStringLiteral("visit"), QStringLiteral("MedVisit")},
                                                 {QStringLiteral("appt"), QStringLiteral("MedAppt")},
                                                 {QStringLiteral("result"), QStringLiteral("MedResult")},
                                                 {QStringLiteral("att"), QStringLiteral("MedAttachment")}};
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> dropping = db->wholeTransaction([op](SqliteConn& c) {
        c.exec(deleteEntrySql(), {op.id});
        if (op.kind == QStringLiteral("pay") || op.kind == QStringLiteral("bill")) {
            undoMoneyEntry(c, op);
            return;
        }
        const QString table = tableOf.value(op.kind);
        if (table.isEmpty() || othersWait(c, op)) return;
        c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Dirty = 0 WHERE Id = ?"),
               {op.recordId});
    });
    co_await dropping;
}
