/*
 * Runs SQL on a worker that owns the connection, and gives callers coroutines to await. A public
 * call passes the gate, then a do... method checks that the database is open, converts the values
 * and queues a job. runTransaction() closes the gate for as long as its body runs; the body's
 * ClinicTx calls the do... methods directly and so goes past it. Jobs queued meanwhile carry the
 * shared begin_, through which the first of them begins the transaction and later ones learn of a
 * failure. When the transaction ends, openGate() lets the waiting callers go on.
 */
#include "data/db/clinic_db.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

#include "core/async/settled.h"
#include "core/text/whole_number.h"
#include "data/db/clinic_schema.h"
#include "data/db/sqlite_conn.h"

namespace {

std::atomic<quint64>& serials() {
    static std::atomic<quint64> s{0};
    return s;
}

SqliteConn& connOf(DbWorker& w) {
    // The worker has no connection once the job of close() has run; the exception reaches the
    // caller through the job's future.
    if (!w.conn()) throw std::runtime_error("the database is closed");
    return *w.conn();
}

QVariantList argsOf(const std::optional<QVariantList>& args) {
    return args ? *args : QVariantList();
}

// Checks every argument before anything reaches the engine. A list whose values are all in the
// engine's form already (as a merge makes them on its background threads) is shared, not copied.
QVariantList converted(const QVariantList& args) {
    if (std::all_of(args.cbegin(), args.cend(), SqliteConn::isSqlValue)) return args;
    QVariantList out;
    out.reserve(args.size());
    for (const QVariant& a : args) out.append(SqliteConn::sqlValue(a));
    return out;
}

// A batch's statements with their values in the engine's form.
using ClinicDbSteps = QList<std::pair<QString, QVariantList>>;

// Batches from this many statements on (a page of a merge) are freed on a background thread once
// run: freeing their thousands of values would hold up the worker's next statements, the commit
// among them. A smaller one is freed where it ran.
constexpr qsizetype clinicDbFreeApartFrom = 64;

// Takes the batch's statements when it has run, however it ended.
class ClinicDbSpent {
  public:
    explicit ClinicDbSpent(ClinicDbSteps& steps) : steps_(steps) {}
    ~ClinicDbSpent() {
        if (steps_.size() < clinicDbFreeApartFrom) return;
        // The move leaves only the pool's job holding the list, so clearing it there does the
        // freeing on that thread.
        QThreadPool::globalInstance()->start([spent = std::move(steps_)]() mutable { spent = {}; });
    }
    ClinicDbSpent(const ClinicDbSpent&) = delete;
    ClinicDbSpent& operator=(const ClinicDbSpent&) = delete;

  private:
    ClinicDbSteps& steps_;
};

}  // namespace

// Shared by the jobs of one transaction through their copies of begin_. Its fields are read and
// written only inside worker jobs.
struct ClinicDb::TxBegin {
    bool begun = false;
    // A failed BEGIN, or a failed step of runSteps: every later statement fails with it.
    std::exception_ptr failed;
};

// Its first statement begins the transaction, in the same job. A failed BEGIN fails every later
// statement of that transaction too, so nothing of its body runs outside a transaction.
SqliteConn& ClinicDb::connIn(DbWorker& w, const std::shared_ptr<TxBegin>& tx) {
    SqliteConn& c = connOf(w);
    // No TxBegin means a statement outside runTransaction(), which runs on the connection as it
    // is.
    if (!tx) return c;
    if (tx->failed) std::rethrow_exception(tx->failed);
    if (tx->begun) return c;
    try {
        // IMMEDIATE takes the write lock at once, so a busy database shows up here and not at a
        // write halfway through the body.
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        tx->failed = std::current_exception();
        throw;
    }
    tx->begun = true;
    return c;
}

ClinicDb::ClinicDb(QString path, quint64 serial)
    : path_(std::move(path)), serial_(serial), worker_(std::make_unique<DbWorker>()) {}

ClinicDb::~ClinicDb() = default;

QCoro::Task<std::shared_ptr<ClinicDb>> ClinicDb::open(QString path, QString key) {
    if (!SqliteConn::isKeyText(key))
        throw std::invalid_argument("the database key is not 64 hexadecimal digits");
    std::shared_ptr<ClinicDb> db(new ClinicDb(path, ++serials()));
    // The connection is handed to the worker last, after the schema is prepared and a first read
    // has succeeded, so a failure in between leaves the worker without one.
    QFuture<void> opening = db->worker_->run<void>([path, key](DbWorker& w) {
        auto conn = std::make_unique<SqliteConn>(path, key);
        ClinicSchema::prepare(*conn);
        conn->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        w.conn() = std::move(conn);
    });
    // Settling turns a failure into a value, so the database can be marked closed and its worker
    // dropped before the error goes on to the caller.
    QCoro::Task<Settled<>> settling = settle(std::move(opening));
    const Settled<> opened = co_await settling;
    if (!opened) {
        db->closed_ = true;
        db->worker_.reset();
        opened.rethrow();
    }
    co_return db;
}

void ClinicDb::Gate::await_resume() const {
    // Runs as each caller leaves the gate, waited or not: the database may have been closed while
    // the caller stood in line.
    db->checkOpen();
}

void ClinicDb::checkOpen() const {
    if (closed_) throw std::runtime_error("the database is closed");
}

void ClinicDb::openGate() {
    txOpen_ = false;
    // resume() runs the waiter up to its next suspension. If that waiter is a runTransaction() it
    // sets txOpen_ before suspending, and the loop stops. With exec, runTransaction, exec waiting,
    // the first two go through and the third stays queued until that transaction ends.
    while (!txOpen_ && !waiters_.empty()) {
        const std::coroutine_handle<> next = waiters_.front();
        waiters_.pop_front();
        next.resume();
    }
}

QCoro::Task<> ClinicDb::doExec(QString sql, QVariantList args) {
    checkOpen();
    const QVariantList values = converted(args);
    // begin_ is copied as the job is queued, so the job stays tied to its own transaction even if
    // runTransaction() drops begin_ before it runs.
    QFuture<void> done =
        worker_->run<void>([sql, values, tx = begin_](DbWorker& w) { connIn(w, tx).exec(sql, values); });
    co_await done;
}

QCoro::Task<QList<DbRow>> ClinicDb::doRows(QString sql, QVariantList args) {
    checkOpen();
    const QVariantList values = converted(args);
    ++queries_;
    QFuture<QList<DbRow>> done = worker_->run<QList<DbRow>>(
        [sql, values, tx = begin_](DbWorker& w) { return connIn(w, tx).query(sql, values).maps(); });
    co_return co_await done;
}

QCoro::Task<SqlResult> ClinicDb::doTable(QString sql, QVariantList args) {
    checkOpen();
    const QVariantList values = converted(args);
    ++queries_;
    QFuture<SqlResult> done = worker_->run<SqlResult>(
        [sql, values, tx = begin_](DbWorker& w) { return connIn(w, tx).query(sql, values); });
    co_return co_await done;
}

QCoro::Task<qint64> ClinicDb::doScalarInt(QString sql, QVariantList args) {
    checkOpen();
    const QVariantList values = converted(args);
    ++queries_;
    QFuture<qint64> done = worker_->run<qint64>([sql, values, tx = begin_](DbWorker& w) -> qint64 {
        const SqlResult r = connIn(w, tx).query(sql, values);
        // No row counts as 0, as does a value without a type. A real is cut toward zero, 2.9
        // giving 2, and one past the range, such as 1e300, gives 0; text throws.
        if (r.rows.isEmpty() || r.rows[0].isEmpty()) return 0;
        const QVariant& v = r.rows[0][0];
        switch (v.typeId()) {
            case QMetaType::UnknownType:
                return 0;
            case QMetaType::LongLong:
                return v.toLongLong();
            case QMetaType::Double:
                return whole_number::ofReal<qint64>(v.toDouble()).value_or(0);
            default:
                throw std::runtime_error("the scalar is not a number: " + v.toString().toStdString());
        }
    });
    co_return co_await done;
}

QCoro::Task<> ClinicDb::doBatch(QList<SqlStep> steps, BatchIn in) {
    checkOpen();
    // An empty batch sends nothing, so inside a transaction it does not cause a BEGIN either.
    if (steps.isEmpty()) co_return;
    ClinicDbSteps plain;
    plain.reserve(steps.size());
    for (const SqlStep& s : steps) plain.append({s.first, converted(argsOf(s.second))});
    // Only the worker holds the values from here on, so that it alone frees them.
    steps = {};
    QFuture<void> done = worker_->run<void>([plain = std::move(plain), in, tx = begin_](DbWorker& w) mutable {
        // Declared first so that it is destroyed last, after the statements and any rollback, on
        // every way out of the job.
        const ClinicDbSpent spent(plain);
        SqliteConn& c = connIn(w, tx);
        if (in == BatchIn::OpenTransaction) {
            try {
                for (const auto& [sql, args] : plain) c.exec(sql, args);
            } catch (...) {
                // These steps have no savepoint, so those already run cannot be undone alone.
                // Recording the error makes every later statement fail, COMMIT included, even if
                // the body catches it; runTransaction() then rolls the whole back.
                tx->failed = std::current_exception();
                throw;
            }
            return;
        }
        const bool nested = in == BatchIn::Savepoint;
        // Stands outside the try: when it fails there is nothing of this batch to undo.
        c.exec(nested ? QStringLiteral("SAVEPOINT batch") : QStringLiteral("BEGIN IMMEDIATE"));
        try {
            for (const auto& [sql, args] : plain) c.exec(sql, args);
            // Inside the try, because a COMMIT that fails can leave the transaction open, and it
            // must then be rolled back.
            c.exec(nested ? QStringLiteral("RELEASE batch") : QStringLiteral("COMMIT"));
        } catch (...) {
            if (nested) {
                // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; the RELEASE
                // after it takes it off.
                c.exec(QStringLiteral("ROLLBACK TO batch"));
                c.exec(QStringLiteral("RELEASE batch"));
            } else if (c.inTransaction()) {
                c.exec(QStringLiteral("ROLLBACK"));
            }
            throw;
        }
    });
    co_await done;
}

// Reads the ids in chunks, one statement each: 2 * idChunk + 1 ids take three reads. Ids without a
// row are absent from the result and repeated ids give one entry. The table and column names go
// into the SQL as they stand; only the ids are bound.
QCoro::Task<QMap<QString, DbRow>> ClinicDb::doRowsById(QString table, QString columns, QStringList ids) {
    QMap<QString, DbRow> out;
    for (qsizetype at = 0; at < ids.size(); at += idChunk) {
        const QStringList chunk = ids.mid(at, idChunk);
        QVariantList args;
        for (const QString& id : chunk) args.append(id);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        const QString sql = QStringLiteral("SELECT Id, ") + columns + QStringLiteral(" FROM ") + table +
                            QStringLiteral(" WHERE Id IN (") + marks.join(u',') + u')';
        QCoro::Task<QList<DbRow>> reading = doRows(sql, args);
        const QList<DbRow> found = co_await reading;
        for (const DbRow& r : found) out.insert(r.value(QStringLiteral("Id")).toString(), r);
    }
    co_return out;
}

// keys() and values() walk the row in the same order, which pairs each mark with its column.
// REPLACE deletes a row that conflicts before inserting, so columns not named here fall back to
// their defaults instead of keeping their old values.
std::pair<QString, QVariantList> ClinicDb::upsertStmt(const QString& table, const DbRow& columns) {
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") +
                        columns.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        marks.join(QStringLiteral(", ")) + u')';
    return {sql, columns.values()};
}

QCoro::Task<> ClinicDb::exec(QString sql, QVariantList args) {
    // Holds the database alive across the suspensions below, even if the caller lets go of it; the
    // other public calls do the same.
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<> t = doExec(sql, args);
    co_await t;
}

QCoro::Task<QList<DbRow>> ClinicDb::rows(QString sql, QVariantList args) {
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<QList<DbRow>> t = doRows(sql, args);
    co_return co_await t;
}

QCoro::Task<SqlResult> ClinicDb::table(QString sql, QVariantList args) {
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<SqlResult> t = doTable(sql, args);
    co_return co_await t;
}

QCoro::Task<qint64> ClinicDb::scalarInt(QString sql, QVariantList args) {
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<qint64> t = doScalarInt(sql, args);
    co_return co_await t;
}

QCoro::Task<> ClinicDb::upsert(QString table, DbRow columns) {
    auto self = shared_from_this();
    co_await Gate{this};
    const auto [sql, values] = upsertStmt(table, columns);
    QCoro::Task<> t = doExec(sql, values);
    co_await t;
}

QCoro::Task<> ClinicDb::runBatch(QList<SqlStep> steps) {
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<> t = doBatch(steps, BatchIn::OwnTransaction);
    co_await t;
}

QCoro::Task<QMap<QString, DbRow>> ClinicDb::rowsById(QString table, QString columns, QStringList ids) {
    auto self = shared_from_this();
    co_await Gate{this};
    QCoro::Task<QMap<QString, DbRow>> t = doRowsById(table, columns, ids);
    co_return co_await t;
}

QCoro::Task<QStringList> ClinicDb::notedSince(QString counter, qint64 after) {
    auto self = shared_from_this();
    co_await Gate{this};
    ++queries_;
    QFuture<QStringList> done = worker_->run<QStringList>(
        [counter, after](DbWorker& w) { return connOf(w).notedSince(counter, after); });
    co_return co_await done;
}

QCoro::Task<> ClinicDb::forgetNoted(QString counter, qint64 upTo) {
    auto self = shared_from_this();
    co_await Gate{this};
    QFuture<void> done =
        worker_->run<void>([counter, upTo](DbWorker& w) { connOf(w).forgetNoted(counter, upTo); });
    co_await done;
}

QCoro::Task<> ClinicDb::healSchema() {
    auto self = shared_from_this();
    co_await Gate{this};
    QFuture<void> done = worker_->run<void>([](DbWorker& w) { ClinicSchema::heal(connOf(w)); });
    co_await done;
}

QCoro::Task<> ClinicDb::close() {
    auto self = shared_from_this();
    if (closed_) co_return;
    co_await Gate{this};
    // Set before the job is queued, so calls made while the connection is closing are refused and
    // not queued behind it.
    closed_ = true;
    QFuture<void> done = worker_->run<void>([](DbWorker& w) { w.conn().reset(); });
    co_await done;
    worker_.reset();
    // Whoever still waits at the gate now finds the database closed.
    openGate();
}

// Runs the body and then COMMIT, or ROLLBACK if either fails. The body must work through its
// ClinicTx: a public call awaited from inside it would wait for a gate that opens only once the
// body has ended. The ClinicTx lives in this coroutine's frame, so the body must not keep a
// reference to it.
QCoro::Task<> ClinicDb::runTransaction(std::function<QCoro::Task<>(ClinicTx&)> body) {
    auto self = shared_from_this();
    co_await Gate{this};
    txOpen_ = true;
    ClinicTx tx(self);
    // BEGIN goes with the first statement, and with COMMIT for a body that sent none.
    begin_ = std::make_shared<TxBegin>();
    // The coroutine reads its captures from this closure, so the closure has to be a local that
    // outlives the run.
    auto steps = [this, &tx, &body]() -> QCoro::Task<> {
        QCoro::Task<> work = body(tx);
        co_await work;
        // Goes through connIn() like any statement, so a transaction with a recorded failure
        // cannot commit.
        QCoro::Task<> commit = doExec(QStringLiteral("COMMIT"), {});
        co_await commit;
    };
    QCoro::Task<Settled<>> running = settle(steps());
    const Settled<> ran = co_await running;
    // Both come before the gate opens: a late call on the ClinicTx now throws, and the next
    // caller's statements do not pick up this transaction's begin_.
    tx.ended_ = true;
    begin_.reset();
    if (!ran && worker_) {
        QFuture<void> undo = worker_->run<void>([](DbWorker& w) {
            // There may be nothing to roll back, if BEGIN failed or the engine has already ended
            // the transaction.
            if (w.conn() && w.conn()->inTransaction()) w.conn()->exec(QStringLiteral("ROLLBACK"));
        });
        try {
            co_await undo;
        } catch (...) {
        }
    }
    // Opened before the rethrow, or a failed transaction would leave the waiting callers stuck.
    openGate();
    ran.rethrow();
}

ClinicDb& ClinicTx::live() const {
    // The ClinicTx methods are plain functions that return a task, so this throws at the call
    // itself, not when the task is awaited.
    if (ended_) throw std::logic_error("the transaction has ended");
    return *db_;
}

QCoro::Task<> ClinicTx::exec(QString sql, QVariantList args) {
    return live().doExec(sql, args);
}

QCoro::Task<QList<DbRow>> ClinicTx::rows(QString sql, QVariantList args) {
    return live().doRows(sql, args);
}

QCoro::Task<qint64> ClinicTx::scalarInt(QString sql, QVariantList args) {
    return live().doScalarInt(sql, args);
}

QCoro::Task<> ClinicTx::upsert(QString table, DbRow columns) {
    const auto [sql, values] = ClinicDb::upsertStmt(table, columns);
    return live().doExec(sql, values);
}

QCoro::Task<> ClinicTx::runBatch(QList<SqlStep> steps) {
    // With a savepoint a failed batch is undone alone, and the body may catch the error and go on.
    return live().doBatch(steps, ClinicDb::BatchIn::Savepoint);
}

QCoro::Task<> ClinicTx::runSteps(QList<SqlStep> steps) {
    // Spares the savepoint, at the price that one failed step dooms the whole transaction.
    return live().doBatch(steps, ClinicDb::BatchIn::OpenTransaction);
}

QCoro::Task<SqlResult> ClinicTx::table(QString sql, QVariantList args) {
    return live().doTable(sql, args);
}

QCoro::Task<QMap<QString, DbRow>> ClinicTx::rowsById(QString table, QString columns, QStringList ids) {
    return live().doRowsById(table, columns, ids);
}
