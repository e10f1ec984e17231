// ClinicDb: a transaction, or a run of reads, whose statements all run in one job of the worker, for
// work that needs no answer from the caller's thread between its statements.
#include "core/async/settled.h"
#include "data/db/clinic_db.h"

QCoro::Task<> ClinicDb::wholeTransaction(std::function<void(SqliteConn&)> work,
                                         std::function<void()> committed) {
    auto self = shared_from_this();
    co_await Gate{this};
    txOpen_ = true;
    QFuture<void> running = worker_->run<void>([work = std::move(work)](DbWorker& w) {
        SqliteConn& c = connIn(w, nullptr);
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work(c);
            c.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            // The work's own failure is the one to report, not a failure of the undo.
            try {
                if (c.inTransaction()) c.exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    });
    QCoro::Task<Settled<>> settling = settle(std::move(running));
    const Settled<> ran = co_await settling;
    std::exception_ptr failure = ran.failure;
    if (!failure && committed) {
        try {
            committed();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    openGate();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ClinicDb::wholeRead(std::function<void(SqliteConn&)> work) {
    auto self = shared_from_this();
    co_await Gate{this};
    ++queries_;
    QFuture<void> running =
        worker_->run<void>([work = std::move(work)](DbWorker& w) { work(connIn(w, nullptr)); });
    QCoro::Task<Settled<>> settling = settle(std::move(running));
    const Settled<> ran = co_await settling;
    ran.rethrow();
}
