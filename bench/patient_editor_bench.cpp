// The patient file editor of a patient with 200 visits, 100 attachments and 50 lab series: the time
// from opening the page to its first full frame (form filled, cards laid out and drawn), against the
// same store reads alone, awaited one after another as the editor does, in the same run. Each part
// starts on an idle event loop, so neither is charged with what the other left behind (the old page
// going, the on-screen paint of the frame).
#include <QApplication>
#include <QElapsedTimer>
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

// The reads the editor makes, in its order.
QCoro::Task<> patientBenchReads(QString id) {
    auto reading = MedStore::get(id);
    co_await reading;
    auto attachments = MedStore::attachments(id);
    co_await attachments;
    auto visits = MedStore::visitsForPatient(id);
    co_await visits;
    auto tickets = MedStore::ticketsForPatient(id);
    co_await tickets;
    auto resulted = MedStore::ticketsWithResults(id);
    co_await resulted;
    auto results = MedStore::latestResults(id);
    co_await results;
    auto labs = MedStore::labHistory(id);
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

double patientBenchEditor(Nav& nav, const QString& id) {
    nav.replaceAll(new QWidget);
    patientBenchIdle();
    QElapsedTimer t;
    t.start();
    auto* page = new PatientPage(id);
    nav.replaceAll(page);
    while (page->loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
    return double(t.nsecsElapsed()) / 1e9;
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
    for (auto _ : state) {
        const double e = patientBenchEditor(nav, id);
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
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_PatientEditorFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
