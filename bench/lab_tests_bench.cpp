// The lab test list with 2,000 tests: the time from making the page to its first painted frame, and
// of one search keystroke until the list is filtered and painted again, each against a bare list
// widget holding the same titles and filtering them by hiding rows, in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "bench_env.h"
#include "bench_keys.h"
#include "clinic_bench_session.h"

#include "nuv_ui/controls/field.h"
#include "sync/catalogues/lab_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/lab/lab_test_list.h"
#include "ui/pages/lab/lab_tests_page.h"
#include "widget_bench_main.h"

namespace {

constexpr int labBenchTests = 2000;

// Picked by i % 15, with the number added to the name so that no two names are alike: test 16 is
// "Glucose 16".
const char* const labBenchNames[] = {"Hemoglobin", "Glucose", "Creatinine", "Ferritin", "Cholesterol",
                                     "Platelets",  "Sodium",  "Potassium",  "Albumin",  "Bilirubin",
                                     "Urea",       "Calcium", "Magnesium",  "TSH",      "Vitamin D"};
// Picked by i % 7. The last entry is empty, so tests 6, 13, 20 and so on belong to no group.
const char* const labBenchGroups[] = {"CBC", "Lipids", "Kidney", "Liver", "Thyroid", "Electrolytes", ""};

// The signed-in clinic, offline so nothing asks a server, with the catalogue in its cache.
void labBenchClinic() {
    clinic_bench::openClinic(true);
    OJson tests = OJson::array();
    for (int i = 0; i < labBenchTests; ++i) {
        const std::string name =
            std::string(labBenchNames[i % std::size(labBenchNames)]) + " " + std::to_string(i);
        // The remainders vary the rows. Test 9, for example, is "Bilirubin 9" in "Kidney" with an
        // empty English name (9 % 3 is 0), kind 1 and normal "Negative" (9 % 9 is 0), null lowF
        // and highF (9 % 4 is 1) and an empty srv (9 % 5 is 4).
        tests.push_back({{"id", "t" + std::to_string(i)},
                         {"name", name},
                         {"nameEn", i % 3 == 0 ? std::string() : name + " (en)"},
                         {"grp", labBenchGroups[i % std::size(labBenchGroups)]},
                         {"unit", "mg/dL"},
                         {"kind", i % 9 == 0 ? 1 : 0},
                         {"low", 10},
                         {"high", 100},
                         {"lowF", i % 4 == 0 ? OJson(8) : OJson()},
                         {"highF", i % 4 == 0 ? OJson(90) : OJson()},
                         {"normal", i % 9 == 0 ? "Negative" : ""},
                         {"choices", OJson::array()},
                         {"srv", i % 5 == 0 ? OJson::array({1, 2}) : OJson::array()},
                         {"sort", i}});
    }
    // Waits for the coroutine to end, because the benchmarks read LabStore::tests() straight
    // afterwards.
    QCoro::waitFor(LabStore::apply(Js(OJson{{"ok", true}, {"stamp", "bench"}, {"tests", tests}})));
}

// From making the widget to its first frame painted.
double labBenchOpen(const std::function<QWidget*()>& make) {
    // Started before make() so that building the widget and filling its rows count too.
    QElapsedTimer t;
    t.start();
    QWidget* w = make();
    w->resize(720, 900);
    w->show();
    // Delivers pending layout requests only, leaving other posted events outside the timed span.
    // The layout has to come before the paint, or the frame would show the old geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // repaint() paints before it returns, where update() would only queue a paint that the timer
    // would miss.
    w->repaint();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    // make() hands over the widget, which is destroyed after the time is taken. The events left
    // over are then run here, so they don't fall into the next measurement.
    delete w;
    QCoreApplication::processEvents();
    return seconds;
}

// One keystroke into the field until the list under it is laid out and painted again.
double labBenchKey(QLineEdit* field, QWidget* list, QChar key) {
    QElapsedTimer t;
    t.start();
    // The character travels as the event's text, so no key code has to be worked out for it.
    bench_keys::strike(field, Qt::Key_unknown, QString(key));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    list->repaint();
    return double(t.nsecsElapsed()) / 1e9;
}

// Together these make 26 keystrokes a round: 4 + 9 + 4 + 7 + 2.
const QStringList labBenchWords{QStringLiteral("hemo"), QStringLiteral("glucose 1"), QStringLiteral("(en)"),
                                QStringLiteral("vitamin"), QStringLiteral("12")};

// Types every word and returns one time in seconds per key. The clearing and its events are done
// before the first key, so each word starts from an unfiltered list. list() is called afresh for
// each key, as an argument and so before the timer starts.
std::vector<double> labBenchType(QLineEdit* field, const std::function<QWidget*()>& list) {
    std::vector<double> times;
    for (const QString& word : labBenchWords) {
        field->clear();
        QCoreApplication::processEvents();
        for (const QChar c : word) times.push_back(labBenchKey(field, list(), c));
    }
    return times;
}

// The baseline: the same titles in a list widget, rows hidden by a plain contains test.
struct LabBenchBare {
    // Declared first because it is the parent of the two widgets below, which it also deletes.
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QListWidget* list = new QListWidget(&window);
    LabBenchBare() {
        for (const LabTest& t : LabStore::tests()) list->addItem(t.title());
        QObject::connect(field, &QLineEdit::textChanged, list, [this](const QString& text) {
            const QString q = text.trimmed().toLower();
            // Visits all the rows on each change. An empty query shows every row again, and as the
            // query is trimmed, "glucose " filters just like "glucose".
            for (int i = 0; i < list->count(); ++i)
                list->setRowHidden(i, !q.isEmpty() && !list->item(i)->text().toLower().contains(q));
        });
        // There is no layout here: 40 pixels are left for the field, and 40 + 860 fills the 900
        // the benchmark gives the window.
        list->move(0, 40);
        list->resize(720, 860);
    }
};

// Both benchmarks call this, so the catalogue is filled once, by whichever runs first. It happens
// outside the measured times.
void labBenchReady() {
    static bool filled = false;
    if (!filled) labBenchClinic();
    filled = true;
}

void BM_LabTestsPageOpen(benchmark::State& state) {
    labBenchReady();
    std::vector<double> page_times, bare_times;
    for (auto _ : state) {
        // Page and bare list take turns within an iteration, so a change in the machine's load
        // touches both. Only the page's time is reported as the iteration's.
        const double p = labBenchOpen([] { return new LabTestsPage; });
        const double b = labBenchOpen([] {
            auto* bare = new QListWidget;
            for (const LabTest& t : LabStore::tests()) bare->addItem(t.title());
            return bare;
        });
        page_times.push_back(p);
        bare_times.push_back(b);
        state.SetIterationTime(p);
    }
    bench_env::noteMedians(state, page_times, "bare", bare_times, 0.200, "p50_under_200ms");
}

void BM_LabTestsPageKeystroke(benchmark::State& state) {
    labBenchReady();
    Nav nav;
    auto* page = new LabTestsPage;
    nav.replaceAll(page);
    nav.resize(720, 900);
    nav.show();
    QCoreApplication::processEvents();
    // The lookup goes by object name and gives null if no Field has it, so the name must stay the
    // same as in the page.
    QLineEdit* field = page->findChild<Field*>(QStringLiteral("labSearch"))->line();
    LabBenchBare bare;
    bare.window.resize(720, 900);
    bare.window.show();
    std::vector<double> page_times, bare_times;
    for (auto _ : state) {
        // The viewport is repainted rather than the list, since a scroll area draws its rows
        // there.
        const std::vector<double> p =
            labBenchType(field, [page]() -> QWidget* { return page->list()->viewport(); });
        const std::vector<double> b =
            labBenchType(bare.field, [&bare]() -> QWidget* { return bare.list->viewport(); });
        page_times.insert(page_times.end(), p.begin(), p.end());
        bare_times.insert(bare_times.end(), b.begin(), b.end());
        double total = 0;
        for (double v : p) total += v;
        // The iteration's time is the mean of its 26 keys, while the percentiles below are taken
        // over the single keys of all rounds.
        state.SetIterationTime(total / double(p.size()));
    }
    // Times are in seconds up to here; the _ms counters multiply them by 1e3.
    const double p95 = bench_env::percentile(page_times, 0.95),
                 bareP95 = bench_env::percentile(bare_times, 0.95);
    state.counters["page_p95_ms"] = p95 * 1e3;
    state.counters["bare_p95_ms"] = bareP95 * 1e3;
    state.counters["ratio"] = bareP95 > 0 ? p95 / bareP95 : 0;
    state.counters["p95_under_16ms"] = p95 < 0.016 ? 1 : 0;
}

}  // namespace

// UseManualTime makes the library take the values given to SetIterationTime, leaving out setup and
// the bare runs. The fixed count gives ten samples of each side.
BENCHMARK(BM_LabTestsPageOpen)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabTestsPageKeystroke)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
