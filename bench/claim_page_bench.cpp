// A claim batch of 5,000 bills: from opening its page to the first full frame (the batch asked of
// the clinic server stand-in on loopback, the boxes, the bills in view and the action row drawn),
// against the same batch asked and read alone, in the same run; then the frames of scrolling
// through the bills, whose 95th percentile must stay under 16 ms.
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "bench_env.h"
#include "bench_nav.h"
#include "clinic_bench_session.h"
#include "core/l10n/l10n.h"
#include "data/records/med_essentials.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "support/clinic_server.h"
#include "ui/billing/lazy_grid.h"
#include "ui/nav/nav.h"
#include "ui/pages/claims/claim_page.h"
#include "widget_bench_main.h"

namespace {

using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::ClinicServer;

// Times opening a large claim, fetching the same claim without a page, and scrolling the opened
// page. One canned batch answers each request, whatever claim it names. Each round opens a new
// page, times the bare reply, then scrolls that page before the next round replaces it. The open
// and reply times are summed for their means, while the scroll frames of all rounds are pooled
// into one percentile. Both loads check the number of lines, so an incomplete batch stops the run
// with an exception.
constexpr int claimBenchLines = 5000;

OJson claimBenchBatch() {
    OJson lines = OJson::array();
    double claimed = 0;
    for (int i = 0; i < claimBenchLines; ++i) {
        // Claimed amounts cycle from 40 to 205. Gross less the patient's share gives the claimed
        // amount: for i = 4, 87.5 - 17.5 = 70.
        const double amount = 40 + i % 23 * 7.5;
        // The remainders mix the row states: every third bill needs an approval but only every
        // sixth has its number, so bill 3 lacks one and bill 6 carries A-6. Every eleventh has a
        // moved amount and a note. The day stays within 10 to 27, so it needs no zero padding.
        lines.push_back({{"visitId", "v-" + std::to_string(i)},
                         {"patient", "مريض " + std::to_string(i)},
                         {"fileNo", 1000 + i},
                         {"at", "2026-03-" + std::to_string(10 + i % 18)},
                         {"memberNo", "M-" + std::to_string(70000 + i)},
                         {"services", "Consultation, Blood count"},
                         {"gross", amount * 1.25},
                         {"patientShare", amount * 0.25},
                         {"claimed", amount},
                         {"apprNeed", i % 3 == 0},
                         {"approval", i % 6 == 0 ? "A-" + std::to_string(i) : ""},
                         {"moved", i % 11 == 0 ? 5.0 : 0.0},
                         {"writtenOff", 0},
                         {"note", i % 11 == 0 ? "No approval" : ""}});
        claimed += amount;
    }
    // With nothing paid or rejected, the remaining sum equals the claimed one, which is added up
    // from the lines.
    OJson claim = {{"no", 17},
                   {"status", 1},
                   {"from", "2026-03-01"},
                   {"to", "2026-03-31"},
                   {"bills", claimBenchLines},
                   {"claimed", claimed},
                   {"paid", 0},
                   {"rejected", 0},
                   {"moved", 0},
                   {"writtenOff", 0},
                   {"remaining", claimed},
                   {"sentAt", "2026-04-02T09:00:00"},
                   {"closedAt", ""}};
    return {{"data", {{"claim", claim}, {"lines", lines}, {"pays", OJson::array()}}}};
}

// Login needs the local address set first; the clinic's essentials and store are opened only once
// it has succeeded.
void claimBenchSession(const ClinicServer& server) {
    QCoro::waitFor(DeviceIdent::init());
    QCoro::waitFor(ApiClient::init());
    QCoro::waitFor(ApiClient::setMode("local"));
    QCoro::waitFor(ApiClient::setLocalUrl(server.baseUrl()));
    if (!QCoro::waitFor(ApiClient::login("clinic-a", "omar", "pw", QString())).b("ok"))
        throw std::runtime_error("sign-in failed");
    clinic_bench::openClinic(false, [](MedEssentials& med) { med.serverBuild = 17; });
}

// Opens a new page in place of the current one and writes the time to its drawn frame into
// `seconds`, which stays untouched if loading throws. The returned page has been handed to `nav`,
// so callers use it only until the next open and do not delete it.
ClaimPage* claimBenchOpen(Nav& nav, double* seconds) {
    QElapsedTimer t;
    t.start();
    auto* page = new ClaimPage(QStringLiteral("b17"), QStringLiteral("Sham Insurance"));
    nav.replaceAll(page);
    while (!page->data() && !page->error()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The wait above also ends on an error, so the result is checked before any time is recorded.
    if (!page->data() || !page->lines() || page->lines()->count() != claimBenchLines)
        throw std::runtime_error("the batch did not load");
    QCoreApplication::processEvents();
    // Delivers the layout requests still queued for any widget, so that their cost falls inside
    // the measured time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
    *seconds = double(t.nsecsElapsed()) / 1e9;
    return page;
}

// Covers the request and the splitting of its lines into a list, with no widgets involved.
double claimBenchReply() {
    return bench_env::seconds([] {
        const Js reply = QCoro::waitFor(ApiClient::claim(QStringLiteral("b17")));
        const QList<Js> lines = reply.o(QStringLiteral("data")).list(QStringLiteral("lines"));
        if (lines.size() != claimBenchLines) throw std::runtime_error("the batch did not load");
        benchmark::DoNotOptimize(lines.size());
    });
}

// Milliseconds of each frame while the bills scroll by one wheel notch (three lines of 40 px) a frame.
QList<double> claimBenchScroll(Nav& nav, ClaimPage* page) {
    QScrollBar* bar = page->lines()->verticalScrollBar();
    QList<double> frames;
    constexpr int step = 120;
    // At most 200 steps of 120, so 24,000 units of the scroll range; a shorter range ends the loop
    // at its bottom, and a page with nothing to scroll yields no frames.
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer t;
        t.start();
        // The bar clamps the value to its maximum, so the last step may be shorter.
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
        // repaint() paints before it returns, where update() would only queue the work and leave
        // it outside the timer.
        nav.repaint();
        frames << double(t.nsecsElapsed()) / 1e6;
    }
    return frames;
}

void BM_ClaimPageBatchOf5000Bills(benchmark::State& state) {
    ClinicServer server;
    server.addUser("clinic-a", "omar", "pw");
    const OJson batch = claimBenchBatch();
    server.handle("Med/Claim", [batch](const ClinicRequest&) { return ClinicReply::ok(batch); });
    server.start();
    claimBenchSession(server);
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    double warm = 0;
    claimBenchOpen(nav, &warm);  // warms the connection, the store and the fonts
    // The bare request is warmed as well, and both warm-up times are left out of the sums.
    claimBenchReply();
    double page = 0, reply = 0;
    QList<double> frames;
    int runs = 0;
    for (auto _ : state) {
        double p = 0;
        ClaimPage* opened = claimBenchOpen(nav, &p);
        page += p;
        reply += claimBenchReply();
        // Scrolling comes after the open time is taken, so it does not add to `p`.
        frames += claimBenchScroll(nav, opened);
        ++runs;
        state.SetIterationTime(p);
    }
    std::sort(frames.begin(), frames.end());
    // Takes the sorted frame at 95% of the last index, rounded down: 1000 frames give 0.95 * 999 =
    // 949.05, so index 949. The empty case is handled apart because it has no index to read.
    const double p95 = frames.isEmpty() ? 0 : frames[qsizetype(0.95 * double(frames.size() - 1))];
    bench_env::noteMeans(state, page, reply, runs, 0.300, "under_300ms");
    state.counters["scroll_p95_ms"] = p95;
    // The limit is strict: a percentile of exactly 16 ms counts as 0.
    state.counters["scroll_under_16ms"] = p95 < 16 ? 1 : 0;
    server.stop();
}
// Five rounds of up to 200 frames give the percentile at most 1000 samples.
BENCHMARK(BM_ClaimPageBatchOf5000Bills)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

// Waits for the switch to English to finish inside the callback; the patient names in the batch
// stay Arabic.
int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv, [] { QCoro::waitFor(L::setLang(QStringLiteral("en"))); });
}
