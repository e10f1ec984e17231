#pragma once
// Shared set-up of the benchmarks: a Qt application for the asynchronous calls and a data folder and
// configuration home of their own.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace bench_env {

// The machine's load over the last minute (what else runs beside the measurement).
inline double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The value that the share `at` (0 to 1) of the values do not pass.
inline double percentile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(at * double(values.size())))];
}

// Notes the percentile `at` of the page's times and of the baseline's (page_<tag>_ms and
// <baseline>_<tag>_ms), their ratio under `ratioName`, and under `limitName` whether the page's stays
// under `limit` seconds.
inline void notePercentiles(benchmark::State& state, const std::vector<double>& page,
                            const std::string& baseline, const std::vector<double>& base, double at,
                            const std::string& tag, const std::string& ratioName, double limit,
                            const std::string& limitName) {
    const double ours = percentile(page, at), theirs = percentile(base, at);
    state.counters["page_" + tag + "_ms"] = ours * 1e3;
    state.counters[baseline + "_" + tag + "_ms"] = theirs * 1e3;
    state.counters[ratioName] = theirs > 0 ? ours / theirs : 0;
    state.counters[limitName] = ours < limit ? 1 : 0;
}

// The medians (page_p50_ms, <baseline>_p50_ms, ratio).
inline void noteMedians(benchmark::State& state, const std::vector<double>& page, const std::string& baseline,
                        const std::vector<double>& base, double limit, const std::string& limitName) {
    notePercentiles(state, page, baseline, base, 0.5, "p50", "ratio", limit, limitName);
}

// The 95th percentiles (page_p95_ms, <baseline>_p95_ms, p95_ratio). Meaningful from about 20 values
// on: with fewer, it is the slowest one.
inline void noteP95(benchmark::State& state, const std::vector<double>& page, const std::string& baseline,
                    const std::vector<double>& base, double limit, const std::string& limitName) {
    notePercentiles(state, page, baseline, base, 0.95, "p95", "p95_ratio", limit, limitName);
}

// Notes the mean times of `runs` runs of the page and of the reply it shows (page_ms, reply_ms),
// their ratio, and under `limitName` whether the page's mean stays under `limit` seconds.
inline void noteMeans(benchmark::State& state, double page, double reply, int runs, double limit,
                      const std::string& limitName) {
    state.counters["page_ms"] = page / runs * 1e3;
    state.counters["reply_ms"] = reply / runs * 1e3;
    state.counters["ratio"] = reply > 0 ? page / reply : 0;
    state.counters[limitName] = page / runs < limit ? 1 : 0;
}

// Keeps every core busy with threads that spin until the object goes, so that a measurement also
// shows what a busy machine makes of it.
class Spinners {
  public:
    Spinners() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~Spinners() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

inline int runAll(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("load_average_at_start", std::to_string(loadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Seconds taken by one call.
template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_env
