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

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/quick/quick_pick_page.h"
#include "widget_bench_main.h"

namespace {

constexpr int pickBenchPatients = 50000;

const char* const pickBenchFirst[] = {"Mohammad", "Ahmad", "Ali",  "Omar", "Khaled", "Youssef", "Hasan",
                                      "Rami",     "Fadi",  "Nour", "Sara", "Mariam", "Reem",    "Rana"};
const char* const pickBenchFamily[] = {"Haddad", "Najjar", "Shami", "Halabi", "Othman", "Suleiman", "Issa"};

// The signed-in clinic with its patients; offline, so nothing asks a server.
void pickBenchClinic() {
    AppSession::setSnapshot(
        Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
    AppSession::setScope(QStringLiteral("clinic-a:omar"));
    AppSession::setOffline(true);
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    AppSession::setMed(med);
    QCoro::waitFor(LocalStore::useOwner(QStringLiteral("clinic-a:omar")));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    std::mt19937 rng(20261217u);
    QList<SqlStep> steps;
    for (int i = 0; i < pickBenchPatients; ++i) {
        const QString name = QString::fromLatin1(pickBenchFirst[rng() % std::size(pickBenchFirst)]) + u' ' +
                             QString::fromLatin1(pickBenchFamily[rng() % std::size(pickBenchFamily)]);
        const QString phone = QStringLiteral("09%1").arg(rng() % 100000000u, 8, 10, QChar(u'0'));
        steps.append({QStringLiteral(
                          "INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, "
                          "Gender, Phone, Phone2, Country, City, Region, Address, BloodType, "
                          "GuardianRelation, IsDeceased, Notes, RegistryState, CreatedAt, UpdatedAt, "
                          "ServerStamp, Dirty, SafetyJson) VALUES (?, 'clinic-a', ?, ?, ?, '', '', 1, ?, "
                          "'', 'SY', '', '', '', '', '', 0, '', 0, '2026-01-01T09:00:00', "
                          "'2026-01-01T09:00:00', 0, 0, '[]')"),
                      QVariantList{QStringLiteral("p%1").arg(i), i + 1, name, name, phone}});
    }
    QCoro::waitFor(db->runBatch(steps));
}

const QStringList pickBenchWords{QStringLiteral("rana haddad"), QStringLiteral("0912"),
                                 QStringLiteral("omar"),        QStringLiteral("sara issa"),
                                 QStringLiteral("0933"),        QStringLiteral("khaled")};

double pickBenchPercentile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(at * double(values.size())))];
}

double pickBenchKey(QLineEdit* field, QChar key) {
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(field, &release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return double(t.nsecsElapsed()) / 1e9;
}

std::vector<double> pickBenchType(QLineEdit* field, const std::function<void()>& between) {
    std::vector<double> times;
    for (const QString& word : pickBenchWords) {
        field->clear();
        between();
        for (const QChar c : word) {
            times.push_back(pickBenchKey(field, c));
            between();
        }
    }
    return times;
}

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
    pickBenchType(field, idle);
    QLineEdit bare;
    bare.show();
    std::vector<double> page_times, bare_times;
    for (auto _ : state) {
        const std::vector<double> p = pickBenchType(field, idle);
        const std::vector<double> b = pickBenchType(&bare, [] { QCoreApplication::processEvents(); });
        page_times.insert(page_times.end(), p.begin(), p.end());
        bare_times.insert(bare_times.end(), b.begin(), b.end());
        double total = 0;
        for (double v : p) total += v;
        state.SetIterationTime(total / double(p.size()));
    }
    const double p95 = pickBenchPercentile(page_times, 0.95);
    const double bareP95 = pickBenchPercentile(bare_times, 0.95);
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
