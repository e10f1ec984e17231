// The visit editor of a patient with 200 visits, on a visit of 20 prescription lines and 30 charges:
// the time from opening the page to its first full frame, against a bare page with the same header;
// and a keystroke in the weight field (the index follows it), p95, against a bare line edit, both
// in the same run.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

#include "bench_nav.h"
#include "clinic_bench_session.h"
#include "visit_bench_env.h"

#include "core/l10n/l10n.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "ui/nav/nav.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_frame.h"

namespace {

constexpr int visitBenchVisits = 200;
constexpr int visitBenchRxLines = 20;
constexpr int visitBenchCharges = 30;
constexpr int visitBenchKeys = 200;

struct VisitBenchData {
    MedPatient patient;
    QString visitId;
};

// Each save is waited for before the next begins, so all the records are in place before a page is
// opened.
VisitBenchData visitBenchFill() {
    clinic_bench::openClinic(true, [](MedEssentials& med) { med.canTreat = true; });
    VisitBenchData data;
    data.patient.Name = QStringLiteral("Rana Khalil");
    data.patient.BirthDate = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    QCoro::waitFor(MedStore::save(data.patient));
    const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < visitBenchVisits; ++i) {
        MedVisit v;
        v.PatientId = data.patient.Id;
        // Every tenth visit, from i = 0, gets status 2, which makes 20 of the 200; the rest get 1.
        v.Status = i % 10 == 0 ? 2 : 1;
        v.VisitDate = first.addDays(i * 3);
        v.DoctorName = QStringLiteral("Omar Haddad");
        v.Complaint = QStringLiteral("Follow-up %1").arg(i);
        // One visit in four carries measurements, 50 in all. At i = 4 the weight is 74 and the
        // pressure 124; at i = 8 they are 73 and 128.
        if (i % 4 == 0) {
            v.WeightKg = 70 + i % 5;
            v.BpSys = 120 + i % 9;
            v.Pulse = 72;
        }
        QCoro::waitFor(MedStore::saveVisit(v));
    }
    MedVisit open;
    open.PatientId = data.patient.Id;
    // The last visit of the loop falls on day 199 * 3 = 597 and this one on day 600, so it is the
    // newest and comes on top of the 200.
    open.VisitDate = first.addDays(visitBenchVisits * 3);
    open.Complaint = QStringLiteral("Cough and fever for three days");
    open.HeightCm = 168;
    open.WeightKg = 70;
    MedRx rx(MedStore::newId());
    for (int i = 0; i < visitBenchRxLines; ++i) {
        MedRxLine line;
        line.Drug = QStringLiteral("Drug %1").arg(i);
        line.Form = QStringLiteral("tab");
        line.Strength = QStringLiteral("500 mg");
        line.Dose = QStringLiteral("1");
        line.Frequency = QStringLiteral("3 times a day");
        line.Duration = QStringLiteral("5 days");
        rx.Lines << line;
    }
    open.Rx = rx;
    for (int i = 0; i < visitBenchCharges; ++i) {
        MedCharge c;
        c.Text = QStringLiteral("Service %1").arg(i);
        c.Qty = 1 + i % 3;
        c.Price = 1500 + 250 * i;
        open.Charges << c;
    }
    QCoro::waitFor(MedStore::saveVisit(open));
    data.visitId = open.Id;
    return data;
}

// The fill runs on the first call, inside a benchmark, when runWidgets has already made the
// application and set the data folder; a global object would be built before main. Both benchmarks
// call this ahead of their timed loop, so the filling is not measured.
const VisitBenchData& visitBenchData() {
    static const VisitBenchData data = visitBenchFill();
    return data;
}

// The same header band as the editor's over an empty body.
class VisitBenchBarePage : public PageFrame {
  public:
    VisitBenchBarePage() {
        // The group has to exist before the header, because the fold button is built on it.
        group_ = new FoldGroup(QStringLiteral("visit"), this);
        setHeader(
            new ClinicHeader(L::t(QStringLiteral("med.vTitle")), std::nullopt, {new FoldAllButton(group_)}));
        setBody(new QWidget);
    }

  private:
    FoldGroup* group_;
};

// Gives seconds, the unit SetIterationTime expects. The second function is the test for a full
// frame: the page counts as ready once loading() is false, so the wait for its data is part of the
// time.
double visitBenchOpen(Nav& nav, const VisitBenchData& data) {
    return visit_bench::firstFrame(
        nav, [&data] { return new VisitPage(data.patient, data.visitId); },
        [](VisitPage* page) { return !page->loading(); });
}

double visitBenchBare(Nav& nav) {
    return visit_bench::firstFrame(nav, [] { return new VisitBenchBarePage; });
}

void BM_VisitEditorFirstFrame(benchmark::State& state) {
    const VisitBenchData& data = visitBenchData();
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    visitBenchOpen(nav, data);  // warms the connection and the fonts
    visitBenchBare(nav);
    double editor = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        // The two pages are opened in turn within one iteration, so a change in the machine's load
        // tends to fall on both sums and the ratio stays comparable.
        const double e = visitBenchOpen(nav, data);
        const double b = visitBenchBare(nav);
        editor += e;
        bare += b;
        ++runs;
        state.SetIterationTime(e);
    }
    // Sums of 2.0 s and 0.5 s over 10 runs give editor_ms 200, bare_ms 50, ratio 4 and under_300ms
    // 1.
    state.counters["editor_ms"] = editor / runs * 1e3;
    state.counters["bare_ms"] = bare / runs * 1e3;
    state.counters["ratio"] = bare > 0 ? editor / bare : 0;
    state.counters["under_300ms"] = editor / runs < 0.300 ? 1 : 0;
    nav.replaceAll(new QWidget);
}
BENCHMARK(BM_VisitEditorFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_VisitWeightKeystroke(benchmark::State& state) {
    const VisitBenchData& data = visitBenchData();
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    visitBenchOpen(nav, data);
    // Relies on visitBenchOpen leaving the page it opened on top of nav.
    auto* page = qobject_cast<VisitPage*>(nav.top());
    auto* weight = page->findChild<Field*>(QStringLiteral("vitalWeight"));
    QWidget bareWindow;
    auto* bareBox = new QVBoxLayout(&bareWindow);
    auto* bare = new QLineEdit(QStringLiteral("70"));
    bareBox->addWidget(bare);
    bareBox->addStretch(1);
    bareWindow.resize(720, 900);
    bareWindow.show();
    std::vector<double> ours, theirs;
    bool kept = weight != nullptr;
    visit_bench::Paints ourPaints, barePaints;
    if (weight) weight->line()->installEventFilter(&ourPaints);
    bare->installEventFilter(&barePaints);
    for (auto _ : state) {
        if (!weight) break;
        // Samples start afresh in each iteration, so after the loop the counters describe the last
        // 200 keys, while the reported time averages the p95 of all three iterations.
        ours.clear();
        theirs.clear();
        // The bare window was the last one shown or typed in, so activation, focus and cursor are
        // put back before a key is timed.
        nav.activateWindow();
        weight->line()->setFocus();
        weight->line()->end(false);
        for (int i = 0; i < visitBenchKeys; ++i) ours.push_back(visit_bench::key(weight->line(), i));
        // The field is never rebuilt under the typing: the same editor, with the focus and its
        // cursor at the end.
        kept = kept && page->findChild<Field*>(QStringLiteral("vitalWeight")) == weight &&
               QApplication::focusWidget() == weight->line() &&
               weight->line()->cursorPosition() == weight->line()->text().size();
        bareWindow.activateWindow();
        bare->setFocus();
        bare->end(false);
        for (int i = 0; i < visitBenchKeys; ++i) theirs.push_back(visit_bench::key(bare, i));
        state.SetIterationTime(visit_bench::p95(ours));
    }
    if (!ours.empty()) {
        const double p95 = visit_bench::p95(ours), bareP95 = visit_bench::p95(theirs);
        state.counters["p95_ms"] = p95 * 1e3;
        state.counters["bare_p95_ms"] = bareP95 * 1e3;
        state.counters["ratio"] = bareP95 > 0 ? p95 / bareP95 : 0;
        state.counters["under_16ms"] = p95 < 0.016 ? 1 : 0;
        // The paint counts are not reset between iterations, so they are divided by the keys of
        // all of them, 200 * 3 = 600; 900 paints would give 1.5. Paints caused by the focus change
        // are in the count too.
        const double keys = double(visitBenchKeys) * state.iterations();
        state.counters["paints_per_key"] = ourPaints.paints / keys;
        state.counters["bare_paints_per_key"] = barePaints.paints / keys;
    }
    state.counters["field_kept"] = kept ? 1 : 0;
    nav.replaceAll(new QWidget);
}
BENCHMARK(BM_VisitWeightKeystroke)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
