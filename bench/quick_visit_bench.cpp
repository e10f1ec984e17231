// The quick visit against the clinic server stand-in on loopback, in a clinic of 50,000 patients and
// for a patient with 200 visits: opening the screen to its first usable frame (and to the frame with
// its extras), against a bare page with the same header; and Close with pay here (the visit, its
// follow-up, the bill and the payment queued, one sync) against the bare store calls and one push of
// the same four entries, both in the same run.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <stdexcept>
#include <vector>

#include "bench_nav.h"
#include "visit_bench_env.h"

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "sync_bench_env.h"
#include "ui/nav/nav.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_frame.h"
#include "ui/quick/quick_mode.h"

namespace {

constexpr int qvBenchPatients = 50000;
constexpr int qvBenchVisits = 200;
constexpr int qvBenchCloses = 10;

// Runs the event loop until `done`; a screen that never gets there (an alert on it) ends the run.
template <typename Done>
void qvBenchUntil(const char* what, Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (waited.elapsed() < 30000) continue;
        QString open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QDialog*>(w))
                for (KitText* t : w->findChildren<KitText*>()) open += t->text() + QLatin1Char(' ');
        throw std::runtime_error(std::string("no ") + what + ": " + open.toStdString());
    }
}

// Omar signed in online on the stand-in, a doctor at an active clinic with one service, quick mode
// on with pay here, the clinic's other patients copied from one row, and the patient of the visits.
MedPatient qvBenchFill(testing_support::ClinicStandIn& standIn) {
    sync_bench::signIn(standIn);
    AppSession::setOffline(false);
    MedEssentials med = AppSession::med();
    med.ok = true;
    med.clinic.state = 2;
    med.canTreat = true;
    med.insOn = false;
    med.services = {MedServiceItem(1, QStringLiteral("Consultation"), {}, 100)};
    AppSession::setMed(med);
    sync_bench::finish(QuickMode::set(true));
    sync_bench::finish(QuickMode::setChips(false, true));
    MedPatient other;
    other.Name = QStringLiteral("Clinic patient");
    sync_bench::finish(MedStore::save(other));
    auto db = QCoro::waitFor(LocalStore::db());
    const QList<DbRow> columns = QCoro::waitFor(db->rows(QStringLiteral("PRAGMA table_info(MedPatient)")));
    QStringList names, values;
    for (const DbRow& c : columns) {
        const QString name = c.value(QStringLiteral("name")).toString();
        names << name;
        if (name == QLatin1String("Id"))
            values << QStringLiteral("lower(hex(randomblob(16)))");
        else if (name == QLatin1String("Name"))
            values << QStringLiteral("'Patient ' || n.i");
        else if (name == QLatin1String("FileNo"))
            values << QStringLiteral("n.i + 1");
        else
            values << QStringLiteral("p.") + name;
    }
    QCoro::waitFor(
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                "INSERT INTO MedPatient (") +
                     names.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") +
                     values.join(QLatin1Char(',')) + QStringLiteral(" FROM n, MedPatient p WHERE p.Id = ?"),
                 {qvBenchPatients - 2, other.Id}));
    MedPatient patient;
    patient.Name = QStringLiteral("Rana Khalil");
    patient.BirthDate = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    sync_bench::finish(MedStore::save(patient));
    const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < qvBenchVisits; ++i) {
        MedVisit v;
        v.PatientId = patient.Id;
        v.Status = i % 10 == 0 ? 2 : 1;
        v.VisitDate = first.addDays(i * 3);
        v.Complaint = QStringLiteral("Follow-up %1").arg(i);
        if (i % 4 == 0) {
            v.WeightKg = 70 + i % 5;
            v.BpSys = 120 + i % 9;
        }
        v.Charges = {MedCharge()};
        v.Charges[0].SrvId = 1;
        v.Charges[0].Text = QStringLiteral("Consultation");
        v.Charges[0].Price = 100;
        sync_bench::finish(MedStore::saveVisit(v));
    }
    sync_bench::finish(SyncService::trySync());
    return patient;
}

// The same header band as the quick visit's over an empty body.
class QvBenchBarePage : public PageFrame {
  public:
    QvBenchBarePage() {
        setHeader(new ClinicHeader(L::t(QStringLiteral("med.vNew")), QStringLiteral("Rana Khalil"),
                                   {new Btn(L::t(QStringLiteral("qk.visitFull")), BtnKind::ghost)}));
        setBody(new QWidget);
    }
};

struct QvBenchOpen {
    double usable = 0, extras = 0;
};

QvBenchOpen qvBenchOpen(Nav& nav, const MedPatient& patient) {
    QElapsedTimer t;
    t.start();
    auto* page = new QuickVisitPage(patient);
    nav.replaceAll(page);
    qvBenchUntil("load", [page] { return !page->loading(); });
    visit_bench::frame(nav);
    QvBenchOpen out;
    out.usable = double(t.nsecsElapsed()) / 1e9;
    qvBenchUntil("extras", [page] { return page->extrasDone(); });
    visit_bench::frame(nav);
    out.extras = double(t.nsecsElapsed()) / 1e9;
    return out;
}

double qvBenchBare(Nav& nav) {
    return visit_bench::firstFrame(nav, [] { return new QvBenchBarePage; });
}

void BM_QuickVisitOpenToUsable(benchmark::State& state) {
    testing_support::ClinicStandIn standIn;
    const MedPatient patient = qvBenchFill(standIn);
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    qvBenchOpen(nav, patient);  // warms the connection and the fonts
    qvBenchBare(nav);
    double usable = 0, extras = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        const QvBenchOpen o = qvBenchOpen(nav, patient);
        const double b = qvBenchBare(nav);
        usable += o.usable;
        extras += o.extras;
        bare += b;
        ++runs;
        state.SetIterationTime(o.usable);
    }
    state.counters["usable_ms"] = usable / runs * 1e3;
    state.counters["extras_ms"] = extras / runs * 1e3;
    state.counters["bare_ms"] = bare / runs * 1e3;
    state.counters["ratio"] = bare > 0 ? usable / bare : 0;
    state.counters["under_200ms"] = usable / runs < 0.200 ? 1 : 0;
    state.counters["extras_within_300ms"] = (extras - usable) / runs < 0.300 ? 1 : 0;
    nav.replaceAll(new QWidget);
}
BENCHMARK(BM_QuickVisitOpenToUsable)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Close tapped on a visit with a complaint, one charge of 100 and "In a week", to the screen gone.
double qvBenchClose(Nav& nav, const MedPatient& patient) {
    // Pushed over a home page, as every screen opens it: closing pops it.
    nav.replaceAll(new QWidget);
    auto* page = new QuickVisitPage(patient);
    QCoro::Task<QVariant> shown = nav.push(page);
    qvBenchUntil("ready", [page] { return !page->loading() && page->extrasDone(); });
    visit_bench::frame(nav);
    page->findChild<Field*>(QStringLiteral("qvComplaint"))->setText(QStringLiteral("Cough"));
    emit page->findChild<Field*>(QStringLiteral("qvComplaint"))->changed(QStringLiteral("Cough"));
    visit_bench::tap(page->findChild<QWidget*>(QStringLiteral("qvFee-1")));
    visit_bench::tap(page->findChild<QWidget*>(QStringLiteral("qvFu-7")));
    qvBenchUntil("follow-up time", [page] { return !page->followUpNote().isEmpty(); });
    visit_bench::frame(nav);
    QPointer<QuickVisitPage> alive(page);
    Btn* close = nullptr;
    qvBenchUntil("Close button", [page, &close] {
        for (Btn* b : page->findChildren<Btn*>(QStringLiteral("qvClose")))
            if (b->isVisible() && b->isEnabled()) close = b;
        return close != nullptr;
    });
    QElapsedTimer t;
    t.start();
    visit_bench::tap(close);
    qvBenchUntil("close", [&alive, &nav] { return !alive || nav.top() != alive; });
    visit_bench::frame(nav);
    return double(t.nsecsElapsed()) / 1e9;
}

// The same four entries through the bare store calls and one push.
double qvBenchBareClose(const MedPatient& patient) {
    QElapsedTimer t;
    t.start();
    MedVisit v;
    v.Id = MedStore::newId();
    v.PatientId = patient.Id;
    v.VisitDate = v.CreatedAt = QDateTime::currentDateTime();
    v.Status = 1;
    v.Complaint = QStringLiteral("Cough");
    v.Charges = {MedCharge()};
    v.Charges[0].SrvId = 1;
    v.Charges[0].Text = QStringLiteral("Consultation");
    v.Charges[0].Price = 100;
    v.FollowUp = QDateTime(QDate::currentDate().addDays(7), QTime(0, 0));
    sync_bench::finish(MedStore::saveVisit(v));
    MedAppt a;
    a.Id = MedStore::newId();
    a.PatientId = patient.Id;
    a.PatientName = patient.Name;
    a.Kind = QStringLiteral("followup");
    a.StartAt = QDateTime(QDate::currentDate().addDays(7), QTime(12, 0));
    a.DurationMin = 20;
    a.DoctorUser = AppSession::userName();
    sync_bench::finish(MedStore::saveAppt(a));
    sync_bench::finish(MedStore::queueBill(v));
    sync_bench::finish(MedStore::queuePay(v, v.due()));
    sync_bench::finish(SyncService::trySync());
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_QuickVisitClosePayHere(benchmark::State& state) {
    testing_support::ClinicStandIn standIn;
    const MedPatient patient = qvBenchFill(standIn);
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    qvBenchClose(nav, patient);  // warms the connection, the fonts and the stand-in
    qvBenchBareClose(patient);
    std::vector<double> ours, bare;
    for (auto _ : state) {
        for (int i = 0; i < qvBenchCloses; ++i) {
            ours.push_back(qvBenchClose(nav, patient));
            bare.push_back(qvBenchBareClose(patient));
        }
        state.SetIterationTime(visit_bench::p50(ours));
    }
    if (sync_bench::finish(LocalStore::pendingCount(AppSession::scope())) != 0)
        throw std::runtime_error("entries were left in the outbox");
    const double o = visit_bench::p50(ours), b = visit_bench::p50(bare);
    state.counters["close_ms"] = o * 1e3;
    state.counters["bare_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? o / b : 0;
    state.counters["within_1_3x"] = b > 0 && o / b <= 1.3 ? 1 : 0;
    nav.replaceAll(new QWidget);
}
BENCHMARK(BM_QuickVisitClosePayHere)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
