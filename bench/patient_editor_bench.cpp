// The patient file editor of a patient with 200 visits, 100 attachments and 50 lab series: the time
// from opening the page to its first full frame (form filled, cards laid out and drawn on screen),
// against the same store reads alone, asked for together as the editor asks for them, in the same run. Each
// part starts on an idle event loop, so neither is charged with what the other left behind (the old page
// going).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include "bench_env.h"
#include "patient_bench_fill.h"

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient/patient_page.h"
#include "widget_bench_main.h"

namespace {

// The reads the editor makes, asked for together as the editor asks for them (the worker runs them
// one after another while they are awaited) and taken in the editor's order.
QCoro::Task<> patientBenchReads(QString id) {
    auto reading = MedStore::get(id);
    auto attachments = MedStore::attachments(id);
    auto visits = MedStore::visitsForPatient(id);
    auto tickets = MedStore::ticketsForPatient(id);
    auto resulted = MedStore::ticketsWithResults(id);
    auto results = MedStore::latestResults(id);
    auto labs = MedStore::labHistory(id);
    co_await reading;
    co_await attachments;
    co_await visits;
    co_await tickets;
    co_await resulted;
    co_await results;
    const QList<LabEntry> history = co_await labs;
    benchmark::DoNotOptimize(Lab::series(history).size());
}

// Runs what is queued until nothing is left.
void patientBenchIdle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Whether the window on screen shows what drawing every widget anew gives: the frame the span
// ended with was the whole page, not a part of it.
bool patientBenchFrameWhole(Nav& nav) {
    const QImage shown =
        nav.screen()->grabWindow(nav.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = nav.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown == drawn;
}

// The frame the window system asks for next: the layouts due and the repaints they leave. The
// navigator is on screen, so that frame is the one drawn into its window; a grab after it would draw
// every widget a second time.
void patientBenchNextFrame() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

double patientBenchEditor(Nav& nav, const QString& id, bool* frameWhole = nullptr) {
    nav.replaceAll(new QWidget);
    patientBenchIdle();
    QElapsedTimer t;
    t.start();
    auto* page = new PatientPage(id);
    nav.replaceAll(page);
    while (page->loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    patientBenchNextFrame();
    const double took = double(t.nsecsElapsed()) / 1e9;
    if (frameWhole) *frameWhole = *frameWhole && patientBenchFrameWhole(nav);
    return took;
}

void BM_PatientEditorFirstFrame(benchmark::State& state) {
    static const QString id = patient_bench::fill();
    Nav nav;
    nav::setAppNav(&nav);
    nav.addWidget(new QWidget);
    nav.resize(720, 900);
    nav.show();
    patientBenchEditor(nav, id);  // warms the connection and the fonts
    double editor = 0, reads = 0;
    int runs = 0;
    bool frameWhole = true;
    for (auto _ : state) {
        const double e = patientBenchEditor(nav, id, &frameWhole);
        patientBenchIdle();
        const double r = bench_env::seconds([&] { QCoro::waitFor(patientBenchReads(id)); });
        editor += e;
        reads += r;
        ++runs;
        state.SetIterationTime(e);
    }
    state.counters["editor_ms"] = editor / runs * 1e3;
    state.counters["reads_ms"] = reads / runs * 1e3;
    state.counters["ratio"] = reads > 0 ? editor / reads : 0;
    state.counters["under_150ms"] = editor / runs < 0.150 ? 1 : 0;
    // Every timed span ended with the whole page on screen.
    state.counters["frame_whole"] = frameWhole ? 1 : 0;
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_PatientEditorFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
