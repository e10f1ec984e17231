#pragma once
// Pure work over many rows, cut into slices that run on background threads at once, their results
// joined in order on the caller's thread.
#include <QCoro/QCoroTask>
#include <QCoroFuture>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace sliced_jobs {

// make(from, to) gives the results of the items [from, to) of n, a slice at a time; the results come
// back in item order. The first failure in item order is rethrown once every slice has ended (a
// QFuture carries only QException across threads, so failures travel back as values).
template <class T, class Make>
QCoro::Task<QList<T>> run(qsizetype n, qsizetype slice, Make make) {
    struct Part {
        QList<T> items;
        std::exception_ptr failure;
    };
    QList<QFuture<Part>> jobs;
    for (qsizetype from = 0; from < n; from += slice) {
        const qsizetype to = std::min(n, from + slice);
        jobs.append(QtConcurrent::run([make, from, to] {
            Part part;
            try {
                part.items = make(from, to);
            } catch (...) {
                part.failure = std::current_exception();
            }
            return part;
        }));
    }
    QList<T> out;
    out.reserve(n);
    std::exception_ptr failure;
    for (QFuture<Part>& job : jobs) {
        Part part = co_await job;
        // The future keeps a copy of its result: once it is dropped, the items move instead of
        // being copied one by one.
        job = QFuture<Part>();
        if (part.failure && !failure) failure = part.failure;
        out += std::move(part.items);
    }
    if (failure) std::rethrow_exception(failure);
    co_return out;
}

}  // namespace sliced_jobs
