// The visit editor's charges card and bill against the clinic server stand-in on loopback.
// A payment taken through the Pay button, from the amount's OK to the state line showing what the
// server has, against the bare queuePay and trySync of the same payment in the same run (the tap and
// the prompt's opening are timed apart, as tap_to_line), split into the OK to the veil's going, the
// sync with the repaint it overlaps, and the action's end to the line, beside the bare sync and one
// repaint of the window; and a keystroke in a price field of a 100-row charges card to the total line that
// follows it, p95, against a bare line edit.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>
#include <vector>

#include "visit_bench_env.h"

#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "sync_bench_env.h"
#include "ui/nav/nav.h"
#include "ui/pages/visit/visit_bill_rules.h"
#include "ui/pages/visit/visit_billing.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/fold_card.h"

namespace {

constexpr int billBenchPayments = 20;
constexpr int billBenchRows = 100;
constexpr int billBenchKeys = 200;

// Omar signed in online on the stand-in, allowed to take cash at an active clinic, with a patient.
MedPatient billBenchSignIn(testing_support::ClinicStandIn& standIn) {
    sync_bench::signIn(standIn);
    AppSession::setOffline(false);
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    med.canTreat = true;
    AppSession::setMed(med);
    MedPatient patient;
    patient.Name = QStringLiteral("Rana Khalil");
    patient.BirthDate = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    sync_bench::finish(MedStore::save(patient));
    return patient;
}

MedVisit billBenchVisit(const MedPatient& patient, int rows) {
    MedVisit v;
    v.PatientId = patient.Id;
    v.VisitDate = QDateTime(QDate::currentDate(), QTime(9, 0));
    v.Complaint = QStringLiteral("Cough and fever for three days");
    for (int i = 0; i < rows; ++i) {
        MedCharge c;
        c.Text = QStringLiteral("Service %1").arg(i);
        c.Qty = 1 + i % 3;
        c.Price = 1500 + 250 * i;
        v.Charges << c;
    }
    sync_bench::finish(MedStore::saveVisit(v));
    return v;
}

template <typename Done>
void billBenchUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The editor of the visit in the navigator, loaded, with only its charges card open.
VisitPage* billBenchOpen(Nav& nav, const MedPatient& patient, const QString& visitId) {
    auto* page = new VisitPage(patient, visitId);
    nav.replaceAll(page);
    billBenchUntil([page] { return !page->loading(); });
    visit_bench::frame(nav);
    for (FoldCard* card : page->findChildren<FoldCard*>()) {
        const bool charges = card->objectName() == QStringLiteral("foldCard-charges");
        if (card->isOpen() != charges && card->header()) {
            visit_bench::tap(card->header());
            visit_bench::frame(nav);
        }
    }
    return page;
}

// The shown one of that name: a redraw leaves deleted-later copies for a moment.
template <class W>
W* billBenchShown(QWidget* root, const QString& key) {
    for (W* w : root->findChildren<W*>(key))
        if (w->isVisible()) return w;
    return nullptr;
}

// The frame a window system asks for next: the layouts due and the repaints of what changed since the
// last one, not a redraw of everything.
void billBenchPaintPending() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// The text a line had when it was last painted: what the screen shows of it.
class BillBenchPainted : public QObject {
  public:
    QString text;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            if (auto* line = qobject_cast<KitText*>(watched)) text = line->text();
        return QObject::eventFilter(watched, e);
    }
};

// The first moment of its kind in a timed span, in seconds from the span's start: the hide
// of the widget it watches, or a mark.
class BillBenchMoment : public QObject {
  public:
    explicit BillBenchMoment(const QElapsedTimer* span) : span_(span) {}
    double at = 0;
    void mark() {
        if (at == 0) at = double(span_->nsecsElapsed()) / 1e9;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Hide) mark();
        return QObject::eventFilter(watched, e);
    }

  private:
    const QElapsedTimer* span_;
};

QDialog* billBenchDialog(const QString& key) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == key && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

void billBenchNav(Nav& nav) {
    nav::setAppNav(&nav);
    nav.addWidget(new QWidget);
    nav.resize(720, 900);
    nav.show();
}

void BM_TakePaymentToStateLine(benchmark::State& state) {
    testing_support::ClinicStandIn standIn;
    const MedPatient patient = billBenchSignIn(standIn);
    // A bill large enough for every payment of 1 the run takes, issued by the stand-in.
    MedVisit visit = billBenchVisit(patient, 1);
    visit.Charges[0].Price = 1e6;
    sync_bench::finish(MedStore::saveVisit(visit));
    sync_bench::finish(MedStore::queueBill(visit, QString()));
    sync_bench::finish(SyncService::trySync());
    if (sync_bench::finish(MedStore::getVisit(visit.Id))->BillIid < 1)
        throw std::runtime_error("the stand-in issued no invoice");
    Nav nav;
    billBenchNav(nav);
    VisitPage* page = billBenchOpen(nav, patient, visit.Id);
    // The state line and the Pay button under it in view, as for a user who taps there.
    if (auto* scroll = page->findChild<QScrollArea*>(); scroll)
        if (KitText* line = billBenchShown<KitText>(page, QStringLiteral("billState")))
            scroll->ensureWidgetVisible(line, 0, 200);
    visit_bench::frame(nav);
    std::vector<double> ours, bare, bareQueue, bareSync, windowPaint, windowFullPaint, fromTap, beforeSync,
        beforeVeil, syncing, toLine;
    bool lineRight = true;
    for (auto _ : state) {
        for (int i = 0; i < billBenchPayments; ++i) {
            QElapsedTimer tapped;
            tapped.start();
            Btn* pay = billBenchShown<Btn>(page, QStringLiteral("billPay"));
            if (!pay) throw std::runtime_error("no Pay button");
            visit_bench::tap(pay);
            QDialog* asking = nullptr;
            billBenchUntil(
                [&asking] { return (asking = billBenchDialog(QStringLiteral("prompt"))) != nullptr; });
            asking->findChild<Field*>(QStringLiteral("prompt-field"))->setText(QStringLiteral("1"));
            auto* ok = asking->findChild<QWidget*>(QStringLiteral("prompt-ok"));
            // The prompt and its veil are on screen before a finger can reach OK.
            billBenchPaintPending();
            BillBenchPainted linePainted;
            KitText* lineBefore = billBenchShown<KitText>(page, QStringLiteral("billState"));
            if (lineBefore) lineBefore->installEventFilter(&linePainted);
            QElapsedTimer t;
            // The moments the split is made of, as they happen: the veil going (the window's repaint
            // follows), the billing awaiting the sync, and the action's end.
            BillBenchMoment veilGone(&t), syncStart(&t), actionEnd(&t);
            if (QWidget* veil = billBenchShown<QWidget>(&nav, QStringLiteral("dialog-barrier")))
                veil->installEventFilter(&veilGone);
            const QMetaObject::Connection watching =
                QObject::connect(page->billing(), &VisitBilling::changed, &syncStart, [&] {
                    if (page->billing()->awaiting()) syncStart.mark();
                    if (syncStart.at > 0 && !page->billing()->acting()) actionEnd.mark();
                });
            t.start();
            visit_bench::tap(ok);
            bool sawAction = false;
            billBenchUntil([&] {
                sawAction = sawAction || page->billing()->acting();
                return sawAction && !page->billing()->acting();
            });
            billBenchPaintPending();
            const double took = double(t.nsecsElapsed()) / 1e9;
            QObject::disconnect(watching);
            ours.push_back(took);
            fromTap.push_back(double(tapped.nsecsElapsed()) / 1e9);
            beforeSync.push_back(syncStart.at);
            beforeVeil.push_back(veilGone.at);
            syncing.push_back(actionEnd.at - syncStart.at);
            toLine.push_back(took - actionEnd.at);
            const std::optional<MedVisit> now = sync_bench::finish(MedStore::getVisit(visit.Id));
            auto* line = billBenchShown<KitText>(page, QStringLiteral("billState"));
            // The line's new text reached the screen inside the timed span.
            lineRight = lineRight && now && now->PendingPaid == 0 && line && line == lineBefore &&
                        line->text() == visit_bill_rules::stateLine(*now) && linePainted.text == line->text();
            if (lineBefore) lineBefore->removeEventFilter(&linePainted);

            MedVisit paying = *sync_bench::finish(MedStore::getVisit(visit.Id));
            const double queueing =
                bench_env::seconds([&paying] { sync_bench::finish(MedStore::queuePay(paying, 1)); });
            const double syncingBare = bench_env::seconds([] { sync_bench::finish(SyncService::trySync()); });
            // What a repaint of the window costs, outside the timed spans. A plain repaint keeps the
            // pixels of opaque children in the backing store and redraws only the rest; the veil's
            // going leaves nothing under it to keep, so the repaint it causes draws every widget, as a
            // grab does: the share of the difference the flow cannot wait away.
            windowPaint.push_back(bench_env::seconds([&nav] { nav.repaint(); }));
            windowFullPaint.push_back(
                bench_env::seconds([&nav] { benchmark::DoNotOptimize(nav.grab().width()); }));
            bareQueue.push_back(queueing);
            bareSync.push_back(syncingBare);
            bare.push_back(queueing + syncingBare);
        }
        state.SetIterationTime(visit_bench::p95(ours));
    }
    const std::optional<MedVisit> last = sync_bench::finish(MedStore::getVisit(visit.Id));
    const double median = visit_bench::p50(ours), bareMedian = visit_bench::p50(bare);
    state.counters["pay_ms_p50"] = median * 1e3;
    state.counters["pay_ms_p95"] = visit_bench::p95(ours) * 1e3;
    state.counters["tap_to_line_ms_p50"] = visit_bench::p50(fromTap) * 1e3;
    // Where the difference goes: from the OK to the sync's start, against the bare queuePay alone.
    state.counters["ok_to_sync_ms_p50"] = visit_bench::p50(beforeSync) * 1e3;
    // The veil held until the payment is queued and its sync started; then the window repaints.
    state.counters["ok_to_veil_ms_p50"] = visit_bench::p50(beforeVeil) * 1e3;
    // The sync and the read back, the repaint overlapping their start, against the bare sync alone.
    state.counters["sync_ms_p50"] = visit_bench::p50(syncing) * 1e3;
    state.counters["bare_sync_ms_p50"] = visit_bench::p50(bareSync) * 1e3;
    state.counters["window_paint_ms_p50"] = visit_bench::p50(windowPaint) * 1e3;
    state.counters["window_full_paint_ms_p50"] = visit_bench::p50(windowFullPaint) * 1e3;
    // The action's end to the line painted.
    state.counters["end_to_line_ms_p50"] = visit_bench::p50(toLine) * 1e3;
    state.counters["bare_ms_p50"] = bareMedian * 1e3;
    state.counters["bare_queue_ms_p50"] = visit_bench::p50(bareQueue) * 1e3;
    state.counters["ratio_p50"] = bareMedian > 0 ? median / bareMedian : 0;
    state.counters["under_300ms"] = median < 0.300 ? 1 : 0;
    state.counters["line_right"] = lineRight ? 1 : 0;
    state.counters["paid_on_server"] = last ? last->Paid : 0;
    nav.replaceAll(new QWidget);
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_TakePaymentToStateLine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PriceKeystrokeToTotal(benchmark::State& state) {
    testing_support::ClinicStandIn standIn;
    const MedPatient patient = billBenchSignIn(standIn);
    // Offline: the bench times the card, not a sync a save may start.
    AppSession::setOffline(true);
    const MedVisit visit = billBenchVisit(patient, billBenchRows);
    Nav nav;
    billBenchNav(nav);
    VisitPage* page = billBenchOpen(nav, patient, visit.Id);
    // The last row, next to the total line, so that both are in view and each key paints both.
    const QString key = QStringLiteral("chPrice-%1").arg(billBenchRows - 1);
    Field* price = billBenchShown<Field>(page, key);
    KitText* total = billBenchShown<KitText>(page, QStringLiteral("chTotal"));
    if (auto* scroll = page->findChild<QScrollArea*>(); scroll && total)
        scroll->ensureWidgetVisible(total, 0, 200);
    visit_bench::frame(nav);
    QWidget bareWindow;
    auto* bareBox = new QVBoxLayout(&bareWindow);
    auto* bareLine = new QLineEdit(QStringLiteral("14000"));
    bareBox->addWidget(bareLine);
    bareBox->addStretch(1);
    bareWindow.resize(720, 900);
    bareWindow.show();
    std::vector<double> ours, theirs;
    bool kept = price != nullptr && total != nullptr;
    bool followed = kept;
    visit_bench::Paints ourPaints, totalPaints, barePaints;
    if (kept) {
        price->line()->installEventFilter(&ourPaints);
        total->installEventFilter(&totalPaints);
    }
    bareLine->installEventFilter(&barePaints);
    for (auto _ : state) {
        if (!kept) break;
        ours.clear();
        theirs.clear();
        nav.activateWindow();
        price->line()->setFocus();
        price->line()->end(false);
        for (int i = 0; i < billBenchKeys; ++i) {
            const QString before = total->text();
            ours.push_back(visit_bench::key(price->line(), i));
            followed = followed && total->text() != before;
        }
        // Neither the field nor the total is rebuilt under the typing.
        kept = kept && billBenchShown<Field>(page, key) == price &&
               billBenchShown<KitText>(page, QStringLiteral("chTotal")) == total &&
               QApplication::focusWidget() == price->line() &&
               price->line()->cursorPosition() == price->line()->text().size();
        bareWindow.activateWindow();
        bareLine->setFocus();
        bareLine->end(false);
        for (int i = 0; i < billBenchKeys; ++i) theirs.push_back(visit_bench::key(bareLine, i));
        state.SetIterationTime(visit_bench::p95(ours));
    }
    if (!ours.empty()) {
        const double p95 = visit_bench::p95(ours), bareP95 = visit_bench::p95(theirs);
        state.counters["p95_ms"] = p95 * 1e3;
        state.counters["bare_p95_ms"] = bareP95 * 1e3;
        state.counters["ratio"] = bareP95 > 0 ? p95 / bareP95 : 0;
        state.counters["under_16ms"] = p95 < 0.016 ? 1 : 0;
        const double keys = double(billBenchKeys) * state.iterations();
        state.counters["paints_per_key"] = ourPaints.paints / keys;
        state.counters["total_paints_per_key"] = totalPaints.paints / keys;
        state.counters["bare_paints_per_key"] = barePaints.paints / keys;
    }
    state.counters["focus_kept"] = kept ? 1 : 0;
    state.counters["total_followed"] = followed ? 1 : 0;
    nav.replaceAll(new QWidget);
    nav::setAppNav(nullptr);
}
BENCHMARK(BM_PriceKeystrokeToTotal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
