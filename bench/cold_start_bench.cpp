// Cold start of NUVClinic to its first painted frame, against a bare Qt window that reports its own
// first painted frame the same way, both started as processes by this program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "private_home.h"

namespace {

double medianBare = 0, medianClinic = 0;

// Milliseconds from the start of the process to its report of the first painted frame, read as the
// report arrives; the process then ends on its own, outside the measurement. -1 without a report.
double launchMs(const QString& program, const QTemporaryDir& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("NUV_REPORT_FIRST_FRAME", "1");
    env.insert("NUV_EXIT_AFTER_FIRST_FRAME", "1");
    bench_env::privateHome(env, home);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    QByteArray err;
    double ms = -1;
    while (t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(10);
        err += p.readAllStandardError();
        if (err.contains("first-frame")) {
            ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            break;
        }
    }
    p.waitForFinished(60000);
    return ms;
}

void coldStart(benchmark::State& state, const char* program, double& median) {
    QTemporaryDir home;
    std::vector<double> runs;
    for (auto _ : state) {
        const double ms = launchMs(QString::fromUtf8(program), home);
        if (ms < 0) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    median = runs[runs.size() / 2];
    state.counters["min_ms"] = runs.front();
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = runs.back();
}

void BM_BareWindow(benchmark::State& s) {
    coldStart(s, NUV_BARE_WINDOW_PATH, medianBare);
}
void BM_NUVClinic(benchmark::State& s) {
    coldStart(s, NUV_PROGRAM_PATH, medianClinic);
}

}  // namespace

BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NUVClinic)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (medianBare > 0 && medianClinic > 0)
        std::printf(
            "cold start to the first painted frame (medians): NUVClinic %.1f ms / bare window %.1f ms = "
            "%.2fx\n",
            medianClinic, medianBare, medianClinic / medianBare);
    benchmark::Shutdown();
    return 0;
}
