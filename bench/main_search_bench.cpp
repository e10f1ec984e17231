// Typing in the main page's search line with 100,000 patients: the time of one keystroke from the
// key press to the updated list (the in-memory answer, the rebuilt rows in view and the layout),
// against a bare line edit receiving the same keys in the same run. The full search that follows
// each keystroke runs in a later turn of the event loop and is left out of the frame. Once on the
// machine as it is and once with every core kept busy by spinning threads of the benchmark's own.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <random>

#include "bench_env.h"
#include "bench_keys.h"
#include "clinic_bench_session.h"
#include "patient_rows.h"

#include "core/env/app_paths.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_screens.h"
#include "widget_bench_main.h"

namespace {

constexpr int mainBenchPatients = 100000;

const char* const mainBenchFirst[] = {"Mohammad", "Ahmad", "Ali",   "Omar", "Khaled", "Youssef", "Hasan",
                                      "Rami",     "Fadi",  "Basel", "Nour", "Sara",   "Mariam",  "Fatima",
                                      "Reem",     "Lina",  "Hiba",  "Rana", "Dana",   "Layla"};
const char* const mainBenchFamily[] = {"Haddad", "Najjar",  "Shami", "Halabi", "Othman",   "Suleiman",
                                       "Younes", "Darwish", "Issa",  "Mousa",  "Al-Hasan", "Al-Khatib"};

// The signed-in clinic with its patients, filled once; offline, so nothing asks a server.
void mainBenchClinic() {
    clinic_bench::openClinic(true);
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    std::mt19937 rng(20261217u);
    QList<SqlStep> steps;
    for (int i = 0; i < mainBenchPatients; ++i) {
        const QString name = QString::fromLatin1(mainBenchFirst[rng() % std::size(mainBenchFirst)]) + u' ' +
                             QString::fromLatin1(mainBenchFirst[rng() % std::size(mainBenchFirst)]) + u' ' +
                             QString::fromLatin1(mainBenchFamily[rng() % std::size(mainBenchFamily)]);
        const QString phone = QStringLiteral("09%1").arg(rng() % 100000000u, 8, 10, QChar(u'0'));
        steps.append(patient_rows::named(i, name, phone));
    }
    QCoro::waitFor(db->runBatch(steps));
}

// The words typed, one key at a time, the field cleared before each.
const QStringList mainBenchWords{QStringLiteral("mohammad"),    QStringLiteral("rana haddad"),
                                 QStringLiteral("0912"),        QStringLiteral("layla"),
                                 QStringLiteral("omar ali"),    QStringLiteral("0933"),
                                 QStringLiteral("khaled issa"), QStringLiteral("12345")};

void BM_MainPageKeystroke(benchmark::State& state) {
    static bool filled = false;
    if (!filled) {
        mainBenchClinic();
        filled = true;
    }
    main_screens::clear();
    Nav nav;
    nav::setAppNav(&nav);
    auto* page = new MainPage;
    nav.replaceAll(page);
    nav.resize(800, 900);
    nav.show();
    const auto idle = [page] {
        QElapsedTimer guard;
        guard.start();
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while ((!page->listReady() || page->busy() > 0) && guard.elapsed() < 60000);
    };
    idle();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("patientSearch"));
    // The index is loaded after the first list load; the first word warms it.
    bench_keys::typeWords(field, mainBenchWords, idle);

    std::optional<bench_env::Spinners> busy;
    if (state.range(0) != 0) busy.emplace();
    const auto [page_times, bare_times] = bench_keys::typeRounds(state, field, mainBenchWords, idle);
    const double p95 = bench_env::percentile(page_times, 0.95);
    const double bareP95 = bench_env::percentile(bare_times, 0.95);
    state.counters["page_p50_ms"] = bench_env::percentile(page_times, 0.5) * 1e3;
    state.counters["page_p95_ms"] = p95 * 1e3;
    state.counters["bare_p95_ms"] = bareP95 * 1e3;
    state.counters["p95_ratio_to_bare_field"] = bareP95 > 0 ? p95 / bareP95 : 0;
    state.counters["p95_under_20ms"] = p95 < 0.020 ? 1 : 0;
    state.counters["load1"] = bench_env::loadAverage();
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_MainPageKeystroke)
    ->ArgName("cores_busy")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
