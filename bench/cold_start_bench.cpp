// Cold start of NUVClinic to its first frame, against a bare Qt window started the same way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianBare = 0, medianClinic = 0;

double launchMs(const QString& program, const QTemporaryDir& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("NUV_REPORT_FIRST_FRAME", "1");
    env.insert("NUV_EXIT_AFTER_FIRST_FRAME", "1");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("LOCALAPPDATA", home.filePath("local"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    p.waitForFinished(60000);
    const QByteArray err = p.readAllStandardError();
    if (!err.contains("first-frame-ms")) return -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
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
    state.counters["median_ms"] = median;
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
        std::printf("cold start to first frame: NUVClinic %.1f ms / bare window %.1f ms = %.2fx\n",
                    medianClinic, medianBare, medianClinic / medianBare);
    benchmark::Shutdown();
    return 0;
}
