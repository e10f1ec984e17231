// Typing in the quick pick page's search with 50,000 patients, the index warm: the time of one
// keystroke from the key press to the updated list (the instant answer, the rebuilt cards and the
// layout), against a bare line edit receiving the same keys in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <random>

#include "bench_env.h"
#include "bench_keys.h"
#include "clinic_bench_session.h"
#include "patient_rows.h"

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "widget_bench_main.h"

namespace {

constexpr int pickBenchPatients = 50000;

const char* const pickBenchFirst[] = {"Mohammad", "Ahmad", "Ali",  "Omar", "Khaled", "Youssef", "Hasan",
                                      "Rami",     "Fadi",  "Nour", "Sara", "Mariam", "Reem",    "Rana"};
const char* const pickBenchFamily[] = {"Haddad", "Najjar", "Shami", "Halabi", "Othman", "Suleiman", "Issa"};

// The signed-in clinic with its patients; offline, so nothing asks a server.
void pickBenchClinic() {
    clinic_bench::openClinic(true);
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    std::mt19937 rng(20261217u);
    QList<SqlStep> steps;
    for (int i = 0; i < pickBenchPatients; ++i) {
        const QString name = QString::fromLatin1(pickBenchFirst[rng() % std::size(pickBenchFirst)]) + u' ' +
                             QString::fromLatin1(pickBenchFamily[rng() % std::size(pickBenchFamily)]);
        const QString phone = QStringLiteral("09%1").arg(rng() % 100000000u, 8, 10, QChar(u'0'));
        steps.append(patient_rows::named(i, name, phone));
    }
    QCoro::waitFor(db->runBatch(steps));
}

const QStringList pickBenchWords{QStringLiteral("rana haddad"), QStringLiteral("0912"),
                                 QStringLiteral("omar"),        QStringLiteral("sara issa"),
                                 QStringLiteral("0933"),        QStringLiteral("khaled")};

void BM_QuickPickKeystroke(benchmark::State& state) {
    static bool filled = false;
    if (!filled) pickBenchClinic();
    filled = true;
    Nav nav;
    nav::setAppNav(&nav);
    nav.replaceAll(new QWidget);
    nav.resize(800, 900);
    nav.show();
    auto opening = dialogs::push(
        nav.top(),
        new QuickPickPage(QStringLiteral("Walk-in"),
                          [](QWidget*, QuickPick) -> QCoro::Task<QVariant> { co_return QVariant(); }));
    auto* page = qobject_cast<QuickPickPage*>(nav.top());
    const auto idle = [page] {
        QElapsedTimer guard;
        guard.start();
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!page->warm() && guard.elapsed() < 60000);
    };
    idle();
    QLineEdit* field = page->findChild<Field*>(QStringLiteral("qkSearch"))->line();
    // The warm-up the page starts loads the index; the first words wait for it.
    QCoro::waitFor(MedStore::warmSearch(AppSession::clinicScope()));
    bench_keys::typeWords(field, pickBenchWords, idle);
    const auto [page_times, bare_times] = bench_keys::typeRounds(state, field, pickBenchWords, idle);
    const double p95 = bench_env::percentile(page_times, 0.95);
    const double bareP95 = bench_env::percentile(bare_times, 0.95);
    state.counters["page_p95_ms"] = p95 * 1e3;
    state.counters["bare_p95_ms"] = bareP95 * 1e3;
    state.counters["ratio"] = bareP95 > 0 ? p95 / bareP95 : 0;
    state.counters["p95_under_16ms"] = p95 < 0.016 ? 1 : 0;
    state.counters["load1"] = bench_env::loadAverage();
    nav.pop();
    QCoro::waitFor(std::move(opening));
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_QuickPickKeystroke)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
