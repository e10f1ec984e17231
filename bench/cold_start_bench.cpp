// Cold start of NUVClinic to its first painted frame, against a bare Qt window that reports its own
// first painted frame the same way; and cold start of NUVClinic in a new home to the first frame of
// its welcome page, against a bare window that first loads the same fonts. Every program is started
// as a process by this program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "private_home.h"

namespace {

double medianBare = 0, medianClinic = 0, medianFonts = 0, medianWelcome = 0;

// How a start is made and what ends it: the report line awaited, and the environment that asks the
// program for it and to close after it.
struct Launch {
    QString program;
    QStringList arguments;
    QByteArray report;
    QList<std::pair<QString, QString>> env;
};

Launch firstFrameOf(const char* program) {
    return {QString::fromUtf8(program),
            {},
            "first-frame",
            {{"NUV_REPORT_FIRST_FRAME", "1"}, {"NUV_EXIT_AFTER_FIRST_FRAME", "1"}}};
}

// Milliseconds from the start of the process to its report, read as the report arrives; the process
// then ends on its own, outside the measurement. -1 without a report.
double launchMs(const Launch& launch, const QTemporaryDir& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const auto& [name, value] : launch.env) env.insert(name, value);
    bench_env::privateHome(env, home);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(launch.program, launch.arguments);
    QByteArray err;
    double ms = -1;
    while (t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(10);
        err += p.readAllStandardError();
        if (err.contains(launch.report)) {
            ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(60000)) p.kill();
    p.waitForFinished(5000);
    return ms;
}

// Each start in a home of its own when `freshHome`, so the program meets a new user every time.
void coldStart(benchmark::State& state, const Launch& launch, double& median, bool freshHome = false) {
    std::optional<QTemporaryDir> home;
    std::vector<double> runs;
    for (auto _ : state) {
        if (freshHome || !home) home.emplace();
        const double ms = launchMs(launch, *home);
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
    coldStart(s, firstFrameOf(NUV_BARE_WINDOW_PATH), medianBare);
}
void BM_NUVClinic(benchmark::State& s) {
    coldStart(s, firstFrameOf(NUV_PROGRAM_PATH), medianClinic);
}
void BM_BareWindowWithTheFonts(benchmark::State& s) {
    coldStart(
        s,
        {QString::fromUtf8(NUV_FONT_WINDOW_PATH), {QString::fromUtf8(NUV_FONTS_DIR)}, "page FontWindow", {}},
        medianFonts);
}
void BM_NUVClinicWelcomePage(benchmark::State& s) {
    coldStart(s,
              {QString::fromUtf8(NUV_PROGRAM_PATH),
               {},
               "page WelcomePage",
               {{"NUV_REPORT_PAGES", "1"}, {"NUV_EXIT_AFTER_PAGE", "WelcomePage"}}},
              medianWelcome, true);
}

}  // namespace

BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NUVClinic)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowWithTheFonts)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NUVClinicWelcomePage)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (medianBare > 0 && medianClinic > 0)
        std::printf(
            "cold start to the first painted frame (medians): NUVClinic %.1f ms / bare window %.1f ms = "
            "%.2fx\n",
            medianClinic, medianBare, medianClinic / medianBare);
    if (medianFonts > 0 && medianWelcome > 0)
        std::printf(
            "cold start to the welcome page's first frame (medians): NUVClinic %.1f ms / bare window with "
            "the same fonts %.1f ms = %.2fx\n",
            medianWelcome, medianFonts, medianWelcome / medianFonts);
    benchmark::Shutdown();
    return 0;
}
