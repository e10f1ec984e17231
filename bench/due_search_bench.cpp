// The dues page's search over 10,000 debtors: one keystroke in its field to the frame that shows the
// narrowed list, against a bare filter of the same rows by the same rule (name, whole file number,
// any part of the phone's digits).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <vector>

#include "bench_env.h"
#include "clinic_bench_session.h"

#include "core/text/num_text.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/field.h"
#include "ui/nav/nav.h"
#include "ui/pages/dues/due_page.h"
#include "visit_bench_env.h"
#include "widget_bench_main.h"

namespace {

constexpr int dueBenchDebtors = 10000;

// Ten thousand patients on the device, each owing for one open visit.
void dueBenchClinic() {
    clinic_bench::openClinic(true);
    for (int i = 0; i < dueBenchDebtors; ++i) {
        MedPatient p;
        p.Name = QStringLiteral("Patient %1").arg(i);
        p.Phone = QStringLiteral("09%1").arg(i * 7919 % 100000000, 8, 10, QChar(u'0'));
        QCoro::waitFor(MedStore::save(p));
        MedVisit v;
        v.PatientId = p.Id;
        v.Status = 1;
        v.VisitDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addDays(-(i % 300));
        MedCharge c;
        c.SrvId = 1;
        c.Text = QStringLiteral("Visit");
        c.Qty = 1;
        c.Price = 50 + i % 400;
        v.Charges << c;
        QCoro::waitFor(MedStore::saveVisit(v));
    }
}

// The baseline: the rows narrowed by the page's rule, nothing sorted, copied or drawn.
int dueBenchBareFilter(const QList<MedDebtor>& rows, const QString& query) {
    const QString q = query.trimmed().toLower();
    const QString digits = NumTextLite::digits(q);
    int hits = 0;
    for (const MedDebtor& d : rows) {
        const bool hit = q.isEmpty() || d.name.toLower().contains(q) ||
                         (!digits.isEmpty() && (QString::number(d.fileNo) == digits ||
                                                NumTextLite::digits(d.phone).contains(digits)));
        hits += hit ? 1 : 0;
    }
    return hits;
}

void BM_DueSearchKeystroke(benchmark::State& state) {
    dueBenchClinic();
    Nav nav;
    auto* page = new DuePage;
    nav.replaceAll(page);
    nav.resize(1000, 800);
    nav.show();
    while (!page->debtors()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    visit_bench::frame(nav);
    state.counters["debtors"] = double(page->debtors()->size());
    auto* field = page->findChild<Field*>(QStringLiteral("dueSearch"));
    QLineEdit* line = field ? field->findChild<QLineEdit*>() : nullptr;
    if (!line) {
        state.SkipWithError("no search field");
        return;
    }
    line->setFocus();
    std::vector<double> ours, bare;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        visit_bench::key(line, i++);
        visit_bench::frame(nav);
        ours.push_back(double(t.nsecsElapsed()) / 1e9);
        state.SetIterationTime(ours.back());
        QElapsedTimer b;
        b.start();
        benchmark::DoNotOptimize(dueBenchBareFilter(*page->debtors(), line->text()));
        bare.push_back(double(b.nsecsElapsed()) / 1e9);
    }
    const double o = visit_bench::p95(ours), b = visit_bench::p95(bare);
    state.counters["page_p95_ms"] = o * 1e3;
    state.counters["filter_p95_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? o / b : 0;
    state.counters["p95_under_20ms"] = o < 0.020 ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_DueSearchKeystroke)->UseManualTime()->Iterations(24)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
