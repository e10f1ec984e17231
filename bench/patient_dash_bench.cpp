// The patient dashboard of a patient with 200 visits and 50 lab series: the time from opening the
// page to its first full frame (summary read, cards laid out and drawn), against the summary's load
// alone, in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench_env.h"
#include "bench_nav.h"
#include "patient_bench_fill.h"

#include "data/local/local_store.h"
#include "data/store/patient_summary.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "widget_bench_main.h"

namespace {

double dashBenchFirstFrame(Nav& nav, const QString& id) {
    QElapsedTimer t;
    t.start();
    auto* page = new PatientDashPage(id);
    nav.replaceAll(page);
    while (page->loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_PatientDashFirstFrame(benchmark::State& state) {
    static const QString id = patient_bench::fill();
    bench_env::BenchNav shown(1000);
    Nav& nav = shown.nav;
    dashBenchFirstFrame(nav, id);  // warms the connection and the fonts
    double dash = 0, load = 0;
    int runs = 0;
    for (auto _ : state) {
        const double d = dashBenchFirstFrame(nav, id);
        const double l = bench_env::seconds(
            [&] { benchmark::DoNotOptimize(QCoro::waitFor(PatientSummary::load(id)).has_value()); });
        dash += d;
        load += l;
        ++runs;
        state.SetIterationTime(d);
    }
    state.counters["dash_ms"] = dash / runs * 1e3;
    state.counters["load_ms"] = load / runs * 1e3;
    state.counters["ratio"] = load > 0 ? dash / load : 0;
    state.counters["under_200ms"] = dash / runs < 0.200 ? 1 : 0;
}
BENCHMARK(BM_PatientDashFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
