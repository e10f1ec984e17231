// HTML to PDF of an A5 prescription-sized page: the print engine through the host's view against headless
// Chromium's own print-to-PDF of the same file, run as a process per PDF as it is used on its own. The
// engine's first job on a fresh view (cold) and a later job on the same view (warm) are reported apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "print/engine/print_engine.h"
#include "print/engine/print_font.h"
#include "print_channel.h"
#include "print_origin.h"

namespace {

// Medians in milliseconds, each set by its benchmark through sortedRuns and read by main once the
// runs are over. Zero means that the benchmark was filtered out or stopped with an error.
double medianChromium = 0, medianCold = 0, medianWarm = 0;

// Builds the page that all three benchmarks print, so that they differ in the printer and not in
// the content. The font choice is set before PrintFont::apply gets the HTML.
QString benchDocument() {
    PrintFont::setCurrent(
        {{"noto-serif/NotoSerif-Regular.ttf", "noto-serif/NotoSerif-SemiBold.ttf",
          "noto-serif/NotoSerif-Bold.ttf"},
         {"noto-naskh-arabic/NotoNaskhArabic-Regular.ttf", "noto-naskh-arabic/NotoNaskhArabic-SemiBold.ttf",
          "noto-naskh-arabic/NotoNaskhArabic-Bold.ttf"},
         true,
         true});
    QString lines;
    for (int i = 1; i <= 8; ++i)
        lines += QStringLiteral(
                     "<tr><td>%1</td><td>أموكسيسيلين ٥٠٠ ملغ</td><td dir=ltr>Amoxicillin 500 mg</td>"
                     "<td>ثلاث مرات يوميًا لمدة سبعة أيام</td></tr>")
                     .arg(i);
    // The single %1 takes the eight rows. The percent sign of width:100% stays as it is because no
    // digit follows it; one placed before a digit in this text would be read as a place marker.
    return PrintFont::apply(
        QStringLiteral(
            "<!DOCTYPE html><html lang=ar dir=rtl><head><meta charset=utf-8><style>@page{size:148mm "
            "210mm;margin:0}"
            "body{margin:0}.page{width:148mm;height:210mm;box-sizing:border-box;padding:10mm}"
            "h1{font-size:18pt;margin:0 0 4mm}table{width:100%;border-collapse:collapse;font-size:10pt}"
            "td{border-bottom:1px solid #ccc;padding:2mm 1mm}</style></head><body><div class=page>"
            "<h1>عيادة نوف — وصفة طبية</h1><p>المريض: سارة حداد — رقم الملف ١٢٣٤٥</p><table>%1</table>"
            "<p dir=ltr>Dr. Layla Haddad, General Practice</p></div></body></html>")
            .arg(lines));
}

// Sorts its own copy of the runs, so the caller's order is kept, and writes the median both to the
// counter and to the variable passed in. The median is the element at size / 2: the third of 5
// runs, the sixth of 10. The list must not be empty, which is why callers return early when a run
// fails.
std::vector<double> sortedRuns(benchmark::State& state, std::vector<double> runs, double& median) {
    std::sort(runs.begin(), runs.end());
    median = runs[runs.size() / 2];
    state.counters["min_ms"] = runs.front();
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = runs.back();
    return runs;
}

// Waits for a task on the event loop (a benchmark, not application code).
template <typename T>
T finish(QCoro::Task<T>&& task) {
    // The parameter has a name and so is an lvalue here; the move passes the task on without a
    // copy.
    return QCoro::waitFor(std::move(task));
}

void BM_ChromiumHeadlessPrintToPdf(benchmark::State& state) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        state.SkipWithError("Debian's chromium is not installed");
        return;
    }
    QTemporaryDir dir;
    // The same document, its fonts named by file path as Chromium reads a file.
    QString html = benchDocument();
    // Matches the literal text url('/fonts/ only. If PrintFont wrote its addresses in another
    // form, they would stay as they are, and a page opened from a file would look for /fonts at
    // the root of the file system.
    html.replace(QStringLiteral("url('/fonts/"),
                 QStringLiteral("url('file://%1/").arg(QStringLiteral(NUV_FONTS_DIR)));
    QFile file(dir.filePath(QStringLiteral("rx.html")));
    file.open(QIODevice::WriteOnly);
    file.write(html.toUtf8());
    // Closed before the process starts, so that the buffered HTML is on disk when Chromium reads
    // it.
    file.close();
    std::vector<double> runs;
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        // The span runs from the launch of the process to its exit, so Chromium's own start-up is
        // part of each run. The profile folder is shared by the runs: the first one fills it and
        // the later ones find it there.
        t.start();
        p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                           QStringLiteral("--disable-gpu"), QStringLiteral("--no-pdf-header-footer"),
                           QStringLiteral("--user-data-dir=") + dir.filePath("profile"),
                           QStringLiteral("--print-to-pdf=") + dir.filePath(QStringLiteral("rx.pdf")),
                           QUrl::fromLocalFile(file.fileName()).toString()});
        p.waitForFinished(120000);
        const double ms = t.nsecsElapsed() / 1e6;
        if (p.exitCode() != 0 || !QFile::exists(dir.filePath(QStringLiteral("rx.pdf")))) {
            state.SkipWithError("chromium made no PDF");
            return;
        }
        // The benchmark library takes seconds, while the lists and counters here hold
        // milliseconds.
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    sortedRuns(state, runs, medianChromium);
}

// The first job on a fresh channel: the view, its profile and its renderer are made for it.
void BM_EngineColdPdf(benchmark::State& state) {
    const QString html = benchDocument();
    std::vector<double> runs;
    for (auto _ : state) {
        // Started before the channel is made, so that its setup is counted. The time is read
        // before the channel and the engine go out of scope, so taking them down is not.
        QElapsedTimer t;
        t.start();
        auto channel = std::make_unique<PrintChannel>(nullptr, QStringLiteral(NUV_FONTS_DIR));
        PrintEngine engine(channel.get());
        const QByteArray pdf = finish(engine.pdf(html));
        const double ms = t.nsecsElapsed() / 1e6;
        // A PDF file begins with these four characters; anything else, an empty result included,
        // ends the benchmark and leaves its median at zero.
        if (!pdf.startsWith("%PDF")) {
            state.SkipWithError("the engine made no PDF");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    sortedRuns(state, runs, medianCold);
}

// Later jobs on a view that is already up.
void BM_EngineWarmPdf(benchmark::State& state) {
    const QString html = benchDocument();
    PrintChannel channel(nullptr, QStringLiteral(NUV_FONTS_DIR));
    PrintEngine engine(&channel);
    // An untimed job that pays for the setup, so that the loop measures only later jobs on the
    // same channel and engine.
    finish(engine.pdf(html));
    std::vector<double> runs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QByteArray pdf = finish(engine.pdf(html));
        const double ms = t.nsecsElapsed() / 1e6;
        if (!pdf.startsWith("%PDF")) {
            state.SkipWithError("the engine made no PDF");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    sortedRuns(state, runs, medianWarm);
}

}  // namespace

// With manual time, only what SetIterationTime receives is reported, which keeps the checks and
// the cleanup out of the figures. The fixed iteration counts also set how many samples each median
// rests on.
BENCHMARK(BM_ChromiumHeadlessPrintToPdf)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineColdPdf)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWarmPdf)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt WebEngine needs custom URL schemes registered before the application object exists. The
    // environment variables below are set ahead of it for the same reason: they are read as the
    // application and the web engine start.
    print_origin::registerScheme();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Keeps settings and caches out of the user's own folders. Declared before the application, so
    // the folder is removed only after the application is gone.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The line compares all three, so it is printed only when each has a result; this also keeps a
    // zero Chromium median out of the divisions.
    if (medianChromium > 0 && medianCold > 0 && medianWarm > 0)
        std::printf(
            "A5 HTML to PDF (medians): engine cold %.1f ms / chromium %.1f ms = %.2fx; "
            "engine warm %.1f ms / chromium = %.2fx (goal <= 1.30x)\n",
            medianCold, medianChromium, medianCold / medianChromium, medianWarm, medianWarm / medianChromium);
    benchmark::Shutdown();
    return 0;
}
