// LocalStore: the outbox and the key-value entries.
#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/local_store.h"

// The delete runs first, so a record has at most one waiting entry per scope and kind: queuing the
// same visit twice leaves one row, holding the second payload. Attempts and LastError come from
// the entry passed in, not from the row it replaces. Run both steps in one transaction, since a
// failure between them would lose the waiting change. An invalid createdAt is stored as the
// current time and a missing lastError as NULL.
QList<SqlStep> LocalStore::enqueueSteps(const PendingOp& entry) {
    return {
        {QStringLiteral("DELETE FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ?"),
         QVariantList{entry.scope, entry.kind, entry.recordId}},
        {QStringLiteral(
             "INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, "
             "LastError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         QVariantList{entry.scope, entry.kind, entry.recordId, entry.payloadJson, entry.descr,
                      format::iso(entry.createdAt.isValid() ? entry.createdAt : Clock::now()), entry.attempts,
                      entry.lastError ? QVariant(*entry.lastError) : QVariant()}},
    };
}

// Runs on the caller's transaction, so the entry stands or falls with the other changes made
// through tx. The caller must keep tx alive until this task has finished.
QCoro::Task<> LocalStore::enqueue(ClinicTx& tx, PendingOp entry) {
    // The loop holds the returned list until it ends, so sql and args stay valid across each
    // await.
    for (const auto& [sql, args] : enqueueSteps(entry)) {
        QCoro::Task<> running = tx.exec(sql, *args);
        co_await running;
    }
}

// Entries come oldest Id first. One row that PendingOp::fromRow rejects throws and fails the whole
// list.
QCoro::Task<QList<PendingOp>> LocalStore::pending(QString scope) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    // The shared_ptr held in the coroutine keeps this ClinicDb alive across the next await, even
    // if the store lets go of it meanwhile.
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<QList<DbRow>> reading =
        d->rows(QStringLiteral("SELECT * FROM PendingOp WHERE Scope = ? ORDER BY Id"), {scope});
    const QList<DbRow> rows = co_await reading;
    QList<PendingOp> out;
    out.reserve(rows.size());
    for (const DbRow& r : rows) out.append(PendingOp::fromRow(r));
    co_return out;
}

// Counts rows without converting them, so it can still give a number where pending() throws on a
// malformed row.
QCoro::Task<qint64> LocalStore::pendingCount(QString scope) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<qint64> counting =
        d->scalarInt(QStringLiteral("SELECT COUNT(*) FROM PendingOp WHERE Scope = ?"), {scope});
    co_return co_await counting;
}

// Scopes with the most entries come first, as in 3 before 1; equal counts have no fixed order. A
// scope with nothing waiting is absent rather than listed with 0.
QCoro::Task<QList<std::pair<QString, qint64>>> LocalStore::pendingScopes() {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<QList<DbRow>> reading = d->rows(
        QStringLiteral("SELECT Scope, COUNT(*) AS Cnt FROM PendingOp GROUP BY Scope ORDER BY Cnt DESC"));
    const QList<DbRow> rows = co_await reading;
    QList<std::pair<QString, qint64>> out;
    for (const DbRow& r : rows)
        out.append(
            {r.value(QStringLiteral("Scope")).toString(), r.value(QStringLiteral("Cnt")).toLongLong()});
    co_return out;
}

// Stores just the outcome of an attempt: a changed payload or description in entry is ignored. An
// unset lastError clears the column to NULL, and an Id without a row matches nothing.
QCoro::Task<> LocalStore::updateOp(PendingOp entry) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<> writing =
        d->exec(QStringLiteral("UPDATE PendingOp SET Attempts = ?, LastError = ? WHERE Id = ?"),
                {entry.attempts, entry.lastError ? QVariant(*entry.lastError) : QVariant(), entry.id});
    co_await writing;
}

QCoro::Task<> LocalStore::deleteOp(qint64 id) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<> removing = d->exec(QStringLiteral("DELETE FROM PendingOp WHERE Id = ?"), {id});
    co_await removing;
}

QCoro::Task<> LocalStore::setJson(QString key, nlohmann::ordered_json value) {
    // dump() throws on text that is not valid UTF-8, and doing it before the statement leaves the
    // earlier value in place.
    const QString text = QString::fromStdString(value.dump());
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    // Column order Key, Json, UpdatedAt: a map would sort them, so the statement is written out.
    QCoro::Task<> writing =
        d->exec(QStringLiteral("INSERT OR REPLACE INTO KvRow (Key, Json, UpdatedAt) VALUES (?, ?, ?)"),
                {key, text, format::iso(Clock::now())});
    co_await writing;
}

// A missing key, a cell that is not text, malformed JSON and a stored JSON null all read as none,
// so callers cannot tell them apart. Failures of the query itself still throw.
QCoro::Task<std::optional<nlohmann::ordered_json>> LocalStore::getJson(QString key) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = db();
    const std::shared_ptr<ClinicDb> d = co_await opening;
    QCoro::Task<QList<DbRow>> reading =
        d->rows(QStringLiteral("SELECT Json FROM KvRow WHERE Key = ?"), {key});
    const QList<DbRow> rows = co_await reading;
    if (rows.isEmpty()) co_return std::nullopt;
    const QVariant text = rows[0].value(QStringLiteral("Json"));
    if (text.typeId() != QMetaType::QString) co_return std::nullopt;
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, which the next check catches.
    auto value = nlohmann::ordered_json::parse(text.toString().toStdString(), nullptr, false);
    if (value.is_discarded() || value.is_null()) co_return std::nullopt;
    co_return value;
}
