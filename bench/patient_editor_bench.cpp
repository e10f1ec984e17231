// The patient file editor of a patient with 200 visits and 50 lab series: the time from opening the
// page to its first full frame (form filled, cards laid out and drawn), against the same store reads
// alone, awaited one after another as the editor does, in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench_env.h"

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient/patient_page.h"

namespace {

constexpr int patientBenchVisits = 200;
constexpr int patientBenchLabs = 50;

QString patientBenchFill() {
    AppSession::setSnapshot(
        Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
    AppSession::setScope(QStringLiteral("clinic-a:omar"));
    AppSession::setOffline(true);
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    med.canTreat = true;
    AppSession::setMed(med);
    QCoro::waitFor(LocalStore::useOwner(QStringLiteral("clinic-a:omar")));
    MedPatient p;
    p.Name = QStringLiteral("Rana Khalil");
    MedPatientIdent d;
    d.Country = QStringLiteral("SY");
    d.IdType = 1;
    d.Number = QStringLiteral("01012345678");
    p.Idents << d;
    QCoro::waitFor(MedStore::save(p));
    const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < patientBenchVisits; ++i) {
        MedVisit v;
        v.PatientId = p.Id;
        v.Status = i % 10 == 0 ? 2 : 1;
        v.VisitDate = first.addDays(i * 3);
        v.DoctorName = QStringLiteral("Omar Haddad");
        v.BillIid = 1;
        v.BillTotal = 12.5;
        QCoro::waitFor(MedStore::saveVisit(v));
    }
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    QList<SqlStep> steps;
    for (int i = 0; i < patientBenchLabs * 2; ++i) {
        const int test = i % patientBenchLabs;
        const QString lab = QStringLiteral(R"({"v":[{"n":"T%1","u":"mg/dL","v":"%2","f":"%3"}]})")
                                .arg(test)
                                .arg(5 + i % 7)
                                .arg(i % 3 == 0 ? QStringLiteral("H") : QString());
        steps.append(
            {QStringLiteral("INSERT INTO MedResult (Id, Scope, ApptId, PatientId, DeptId, Text, Lab, "
                            "Used, CreatedBy, CreatedByName, CreatedAt, ServerStamp, Dirty) VALUES (?, "
                            "'clinic-a', ?, ?, '', '', ?, '', 'omar', '', ?, 0, 0)"),
             QVariantList{QStringLiteral("r%1").arg(i), QStringLiteral("t%1").arg(i), p.Id, lab,
                          first.addDays(i).toString(Qt::ISODate)}});
    }
    QCoro::waitFor(db->runBatch(steps));
    return p.Id;
}

// The reads the editor makes, in its order.
QCoro::Task<> patientBenchReads(QString id) {
    auto reading = MedStore::get(id);
    co_await reading;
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

double patientBenchEditor(Nav& nav, const QString& id) {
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
    static const QString id = patientBenchFill();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("load_average_at_start", std::to_string(bench_env::loadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoro::waitFor(LocalStore::close());
    return 0;
}
