#pragma once
// Pure work over many rows, cut into slices that run on background threads at once, their results
// joined in order on the caller's thread.
#include <QCoro/QCoroTask>
#include <QList>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "core/async/on_worker.h"

namespace sliced_jobs {

// Starts make(from, to) for every slice [from, to) of the n items at once, on background threads;
// the slices' tasks in item order, for a caller that takes each slice's results as it comes.
template <class T, class Make>
std::vector<QCoro::Task<QList<T>>> start(qsizetype n, qsizetype slice, Make make) {
    std::vector<QCoro::Task<QList<T>>> jobs;
    for (qsizetype from = 0; from < n; from += slice) {
        const qsizetype to = std::min(n, from + slice);
        jobs.push_back(onWorker([make, from, to] { return make(from, to); }));
    }
    return jobs;
}

// make(from, to) gives the results of the items [from, to) of n, a slice at a time; the results come
// back in item order. The first failure in item order is rethrown once every slice has ended.
template <class T, class Make>
QCoro::Task<QList<T>> run(qsizetype n, qsizetype slice, Make make) {
    // Every slice is started before the first is awaited: they run at once.
    std::vector<QCoro::Task<QList<T>>> jobs = start<T>(n, slice, std::move(make));
    QList<T> out;
    out.reserve(n);
    std::exception_ptr failure;
    for (QCoro::Task<QList<T>>& job : jobs) {
        try {
            out += co_await job;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return out;
}

}  // namespace sliced_jobs
