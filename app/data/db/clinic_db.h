#pragma once
// One open local database. Its connection lives on a worker thread of its own; every operation is
// posted there in call order and its result comes back by copy. A transaction holds the connection
// for its body: the body runs its statements through a ClinicTx, while statements from outside the
// body wait (on the caller's thread) until COMMIT or ROLLBACK.
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app_export.h"
#include "data/db/db_worker.h"
#include "data/db/sqlite_conn.h"

using DbRow = QVariantMap;
// One statement of a batch: SQL text and its arguments (none means no arguments).
using SqlStep = std::pair<QString, std::optional<QVariantList>>;

class ClinicTx;

class NUV_APP_EXPORT ClinicDb : public std::enable_shared_from_this<ClinicDb> {
  public:
    static constexpr int idChunk = 500;

    // Opens the file with the key: the connection's first statement is PRAGMA key, then the schema
    // is created or upgraded and probed. Throws SqliteError (26 for a wrong key), SchemaTooNewError,
    // or std::invalid_argument for a key that is not 64 characters of 0-9 and A-F.
    static QCoro::Task<std::shared_ptr<ClinicDb>> open(QString path, QString key);
    ~ClinicDb();

    QCoro::Task<> exec(QString sql, QVariantList args = {});
    QCoro::Task<QList<DbRow>> rows(QString sql, QVariantList args = {});
    // The rows as lists of values in column order, for readers of many rows that want no map per row.
    QCoro::Task<SqlResult> table(QString sql, QVariantList args = {});
    // The first column of the first row as an integer (a real truncated); 0 for no row or null.
    QCoro::Task<qint64> scalarInt(QString sql, QVariantList args = {});
    QCoro::Task<> upsert(QString table, DbRow columns);
    // Runs every statement in order, all or none.
    QCoro::Task<> runBatch(QList<SqlStep> steps);
    // Rows by their Id (as text), queried in chunks of at most 500 ids.
    QCoro::Task<QMap<QString, DbRow>> rowsById(QString table, QString columns, QStringList ids);
    // The ids noted under a counter of the connection since its value `after`, and the forgetting of
    // those last noted at `upTo` or before (SqliteConn::notedSince, SqliteConn::forgetNoted).
    QCoro::Task<QStringList> notedSince(QString counter, qint64 after);
    QCoro::Task<> forgetNoted(QString counter, qint64 upTo);
    QCoro::Task<> healSchema();
    QCoro::Task<> close();

    // Runs the body as one transaction; rolls back and rethrows when it throws.
    template <typename F>
    auto transaction(F body) -> std::invoke_result_t<F&, ClinicTx&>;

    // ---- A whole transaction, or a run of reads, as one job of the worker (clinic_db_whole.cpp)

    // Runs `work` on the worker's connection between BEGIN IMMEDIATE and COMMIT, all in one job:
    // one round trip however many statements it runs. Waits at the gate like a transaction, and
    // holds it until `committed` (when given) has run on the caller's thread after COMMIT, so what
    // that records is seen by whatever waited for the database. When anything throws, the
    // transaction is rolled back, `committed` is not called and the failure is rethrown. `work` runs
    // on the worker thread: it touches the connection and its own captures only.
    QCoro::Task<> wholeTransaction(std::function<void(SqliteConn&)> work,
                                   std::function<void()> committed = {});
    // Runs `work` on the worker's connection as one job, outside any transaction: reads that need no
    // answer from the caller's thread between them cost one round trip, not one each. Waits at the
    // gate like any statement from outside a transaction; rethrows what `work` throws. `work` runs
    // on the worker thread: it touches the connection and its own captures only.
    QCoro::Task<> wholeRead(std::function<void(SqliteConn&)> work);

    // "INSERT OR REPLACE INTO table (columns) VALUES (?, ...)" and its values, in the map's order.
    static std::pair<QString, QVariantList> upsertStmt(const QString& table, const DbRow& columns);

    QString path() const { return path_; }
    // New for every opening, so caches can tell one opening of a file from the next.
    quint64 serial() const { return serial_; }
    bool isClosed() const { return closed_; }
    // Queries sent so far (reads and row lookups), for checks of chunking.
    int queries() const { return queries_; }

  private:
    friend class ClinicTx;
    ClinicDb(QString path, quint64 serial);

    struct Gate {
        ClinicDb* db;
        bool await_ready() const noexcept { return !db->gated(); }
        void await_suspend(std::coroutine_handle<> h) { db->waiters_.push_back(h); }
        void await_resume() const;
    };
    bool gated() const { return txOpen_ || !waiters_.empty(); }
    void openGate();
    QCoro::Task<> runTransaction(std::function<QCoro::Task<>(ClinicTx&)> body);

    // The operations themselves, posted straight to the worker (inside a transaction, or past the gate).
    QCoro::Task<> doExec(QString sql, QVariantList args);
    QCoro::Task<QList<DbRow>> doRows(QString sql, QVariantList args);
    QCoro::Task<SqlResult> doTable(QString sql, QVariantList args);
    QCoro::Task<qint64> doScalarInt(QString sql, QVariantList args);
    // Where a batch's statements run: a transaction of their own, a savepoint of the open
    // transaction, or straight in the open transaction (see ClinicTx::runSteps).
    enum class BatchIn { OwnTransaction, Savepoint, OpenTransaction };
    QCoro::Task<> doBatch(QList<SqlStep> steps, BatchIn in);
    QCoro::Task<QMap<QString, DbRow>> doRowsById(QString table, QString columns, QStringList ids);
    void checkOpen() const;

    // The transaction in progress, begun by its first statement's job rather than a job of its own;
    // null outside a transaction. Its state is read and written by the worker's jobs only.
    struct TxBegin;
    std::shared_ptr<TxBegin> begin_;
    // The connection for a statement of the transaction (if any), begun first when it is not yet.
    static SqliteConn& connIn(DbWorker& w, const std::shared_ptr<TxBegin>& tx);

    QString path_;
    quint64 serial_;
    std::unique_ptr<DbWorker> worker_;
    bool txOpen_ = false;
    bool closed_ = false;
    int queries_ = 0;
    std::deque<std::coroutine_handle<>> waiters_;
};

// The body's handle on its transaction: the same statements, joining the open transaction.
class NUV_APP_EXPORT ClinicTx {
  public:
    QCoro::Task<> exec(QString sql, QVariantList args = {});
    QCoro::Task<QList<DbRow>> rows(QString sql, QVariantList args = {});
    QCoro::Task<qint64> scalarInt(QString sql, QVariantList args = {});
    QCoro::Task<> upsert(QString table, DbRow columns);
    // Nested in the transaction as a savepoint: all of the batch or none of it.
    QCoro::Task<> runBatch(QList<SqlStep> steps);
    QCoro::Task<QMap<QString, DbRow>> rowsById(QString table, QString columns, QStringList ids);
    ClinicDb& db() const { return *db_; }

    // The statements in order as part of the transaction itself, for bulk writes that would gain
    // nothing from a savepoint (which makes the engine keep a copy of every page they change). A
    // failure fails the whole transaction: no later statement of it runs and it cannot commit, even
    // when the body catches the error, so a part of the steps is never committed.
    QCoro::Task<> runSteps(QList<SqlStep> steps);
    // The rows as lists of values in column order, as ClinicDb::table.
    QCoro::Task<SqlResult> table(QString sql, QVariantList args = {});

  private:
    friend class ClinicDb;
    explicit ClinicTx(std::shared_ptr<ClinicDb> db) : db_(std::move(db)) {}
    ClinicDb& live() const;
    std::shared_ptr<ClinicDb> db_;
    bool ended_ = false;
};

template <typename F>
auto ClinicDb::transaction(F body) -> std::invoke_result_t<F&, ClinicTx&> {
    using T = typename std::invoke_result_t<F&, ClinicTx&>::value_type;
    if constexpr (std::is_void_v<T>) {
        QCoro::Task<> run = runTransaction([&body](ClinicTx& tx) -> QCoro::Task<> {
            auto step = body(tx);
            co_await step;
        });
        co_await run;
    } else {
        std::optional<T> out;
        QCoro::Task<> run = runTransaction([&body, &out](ClinicTx& tx) -> QCoro::Task<> {
            auto step = body(tx);
            out.emplace(co_await step);
        });
        co_await run;
        co_return std::move(*out);
    }
}
