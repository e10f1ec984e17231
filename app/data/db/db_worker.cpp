/*
 * A mutex-guarded queue feeds one thread, which sleeps until a job or the stop flag arrives.
 */
#include "data/db/db_worker.h"

#include "data/db/sqlite_conn.h"

// Declared last, thread_ starts once the queue and lock exist.
DbWorker::DbWorker() : thread_([this] { loop(); }) {}

DbWorker::~DbWorker() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DbWorker::post(std::function<void(DbWorker&)> job) {
    {
        std::lock_guard<std::mutex> g(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DbWorker::loop() {
    for (;;) {
        std::function<void(DbWorker&)> job;
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [this] { return stopping_ || !jobs_.empty(); });
            // An empty queue here means stopping_ is set; jobs still queued run first.
            if (jobs_.empty()) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so a job can itself post another.
        job(*this);
    }
    conn_.reset();
}
