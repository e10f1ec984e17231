#pragma once
// The one thread that owns a database connection: jobs run there strictly in the order they were
// posted, and their results come back to the caller's thread as futures holding copies.
#include <QFuture>
#include <QPromise>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app_export.h"

class SqliteConn;

class NUV_APP_EXPORT DbWorker {
  public:
    DbWorker();
    // Finishes the jobs already posted, then ends the thread (and closes a connection still held).
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    // The connection lives on the worker: set by the opening job, dropped by the closing one.
    std::unique_ptr<SqliteConn>& conn() { return conn_; }

    template <typename T>
    QFuture<T> run(std::function<T(DbWorker&)> job) {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)](DbWorker& w) {
            try {
                if constexpr (std::is_void_v<T>) {
                    job(w);
                } else {
                    promise->addResult(job(w));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

  private:
    void post(std::function<void(DbWorker&)> job);
    void loop();

    std::unique_ptr<SqliteConn> conn_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void(DbWorker&)>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
