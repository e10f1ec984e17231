#pragma once
// Shared set-up of the benchmarks: a Qt application for the asynchronous calls and a data folder and
// configuration home of their own.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

namespace bench_env {

inline int runAll(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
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
