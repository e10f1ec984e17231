// The real program started as a process: cold start to the first frame of the demo's main page
// against cold start to the first frame of the empty start page, and the memory held on the demo's
// main page after 10 s of idling against the memory held on the welcome page after the same time.
// Then many starts in a row with every core kept busy by this program, as a loaded machine makes
// them: the slowest start of them and how many never showed their page.
// The program reports its pages on stderr (NUV_REPORT_PAGES); runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. NUV_PROGRAM names the program, else it is beside this folder.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_env.h"
#include "private_home.h"

namespace {

struct DemoStartResults {
    double startPageMs = 0, demoMainMs = 0;
    double welcomeMb = 0, demoMainMb = 0;
} results;

QString programPath() {
    const QString named = qEnvironmentVariable("NUV_PROGRAM");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../NUVClinic"));
}

// A home of its own: configuration, data, runtime and temporary folders.
QProcessEnvironment homeEnv(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("NUV_REPORT_PAGES", "1");
    bench_env::privateHome(env, home);
    return env;
}

// The demo is on for the next start: its preference, as the welcome page's choice leaves it.
void turnDemoOn(const QTemporaryDir& home) {
    QSettings prefs(home.filePath("config/Tarvex Works/NUV Clinic.ini"), QSettings::IniFormat);
    prefs.setValue("tm-demo", true);
    prefs.sync();
}

// Starts the program and waits for the report of the page's first frame; milliseconds from the
// start, -1 without a report within a minute. The process keeps running for the caller; what it
// wrote on stderr is left in `said` when asked for.
double untilPage(QProcess& p, const QProcessEnvironment& env, const char* page, QByteArray* said = nullptr) {
    p.setProcessEnvironment(env);
    const QByteArray line = QByteArray("page ") + page + '\n';
    QElapsedTimer t;
    t.start();
    p.start(programPath(), {});
    QByteArray err;
    while (t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        err += p.readAllStandardError();
        if (err.contains(line)) return static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    if (said) {
        *said = err;
        if (p.state() == QProcess::NotRunning)
            *said += QByteArray("\n(ended by itself before the page, exit code ") +
                     QByteArray::number(p.exitCode()) +
                     (p.exitStatus() == QProcess::CrashExit ? " after a crash)" : ")");
    }
    return -1;
}

void stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Resident memory of the process in megabytes, from /proc; 0 when it cannot be read.
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void coldStart(benchmark::State& state, bool demo, double& median) {
    std::vector<double> runs;
    QTemporaryDir demoHome;
    if (demo) {
        // The sample clinic is written at the first entry; the cold starts measured reopen it.
        turnDemoOn(demoHome);
        QProcess first;
        const double seeded = untilPage(first, homeEnv(demoHome), "MainPage");
        stop(first);
        if (seeded < 0) {
            state.SkipWithError("the program did not show the demo's main page");
            return;
        }
    }
    for (auto _ : state) {
        QTemporaryDir freshHome;
        QProcess p;
        const double ms = demo ? untilPage(p, homeEnv(demoHome), "MainPage")
                               : untilPage(p, homeEnv(freshHome), "StartPage");
        state.PauseTiming();
        stop(p);
        state.ResumeTiming();
        if (ms < 0) {
            state.SkipWithError("the program did not report the page");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    median = runs[runs.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = runs.front();
    state.counters["max_ms"] = runs.back();
}

void idleMemory(benchmark::State& state, bool demo, double& mb) {
    for (auto _ : state) {
        QTemporaryDir home;
        if (demo) turnDemoOn(home);
        QProcess p;
        const double ms = untilPage(p, homeEnv(home), demo ? "MainPage" : "WelcomePage");
        if (ms < 0) {
            stop(p);
            state.SkipWithError("the program did not report the page");
            return;
        }
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 10000) {
            p.waitForReadyRead(50);
            p.readAllStandardError();
        }
        mb = residentMb(p.processId());
        stop(p);
        state.SetIterationTime(10);
    }
    state.counters["rss_mb"] = mb;
}

// Starts one after another, each ended once its page is out (or after the minute), under the load of
// a spinning thread per core: in turn the seeded demo to its main page and a new home to its start
// page. A start that shows nothing leaves what it wrote on stderr, and how it ended, in the output.
void BM_SlowestOfManyStarts(benchmark::State& state) {
    constexpr int starts = 20;
    QTemporaryDir demoHome;
    turnDemoOn(demoHome);
    {
        QProcess first;
        const double seeded = untilPage(first, homeEnv(demoHome), "MainPage");
        stop(first);
        if (seeded < 0) {
            state.SkipWithError("the program did not show the demo's main page");
            return;
        }
    }
    std::vector<double> demoRuns, freshRuns;
    int unreported = 0;
    const double loadBefore = bench_env::loadAverage();
    for (auto _ : state) {
        const bench_env::Spinners busy;
        for (int i = 0; i < starts; ++i) {
            const bool demo = i % 2 == 0;
            QTemporaryDir freshHome;
            QProcess p;
            QByteArray said;
            const double ms = demo ? untilPage(p, homeEnv(demoHome), "MainPage", &said)
                                   : untilPage(p, homeEnv(freshHome), "StartPage", &said);
            stop(p);
            if (ms < 0) {
                ++unreported;
                std::fprintf(stderr, "a start showed no page; it wrote:\n%s\n", said.right(4000).constData());
                continue;
            }
            (demo ? demoRuns : freshRuns).push_back(ms);
        }
        const double slowest =
            std::max(demoRuns.empty() ? 0 : *std::max_element(demoRuns.begin(), demoRuns.end()),
                     freshRuns.empty() ? 0 : *std::max_element(freshRuns.begin(), freshRuns.end()));
        state.SetIterationTime(unreported ? 60 : slowest / 1000.0);
    }
    const auto note = [&state](const char* name, std::vector<double> runs) {
        if (runs.empty()) return;
        std::sort(runs.begin(), runs.end());
        state.counters[std::string(name) + "_slowest_ms"] = runs.back();
        state.counters[std::string(name) + "_median_ms"] = runs[runs.size() / 2];
    };
    note("demo", demoRuns);
    note("start_page", freshRuns);
    state.counters["starts"] = starts;
    state.counters["unreported"] = unreported;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = bench_env::loadAverage();
}

void BM_ColdStartToTheStartPage(benchmark::State& s) {
    coldStart(s, false, results.startPageMs);
}
void BM_ColdStartToTheDemoMainPage(benchmark::State& s) {
    coldStart(s, true, results.demoMainMs);
}
void BM_IdleMemoryOnTheWelcomePage(benchmark::State& s) {
    idleMemory(s, false, results.welcomeMb);
}
void BM_IdleMemoryOnTheDemoMainPage(benchmark::State& s) {
    idleMemory(s, true, results.demoMainMb);
}

}  // namespace

BENCHMARK(BM_ColdStartToTheStartPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToTheDemoMainPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMemoryOnTheWelcomePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMemoryOnTheDemoMainPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowestOfManyStarts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (results.startPageMs > 0 && results.demoMainMs > 0)
        std::printf(
            "cold start to the first frame (medians): demo main page %.1f ms / start page %.1f ms = %.2fx\n",
            results.demoMainMs, results.startPageMs, results.demoMainMs / results.startPageMs);
    if (results.welcomeMb > 0 && results.demoMainMb > 0)
        std::printf(
            "resident memory after 10 s idle: demo main page %.1f MB (goal below 150 MB) / welcome page "
            "%.1f MB = %.2fx\n",
            results.demoMainMb, results.welcomeMb, results.demoMainMb / results.welcomeMb);
    benchmark::Shutdown();
    return 0;
}
