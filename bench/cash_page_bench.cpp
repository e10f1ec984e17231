// The cash box of a day of 2,000 receipts: from opening the page to its first full frame (the day
// asked of the clinic server stand-in on loopback, the week and the dues beside it, the cards laid
// out and drawn), against the same day asked and read into the box alone, in the same run.
#include <QElapsedTimer>
#include <stdexcept>

#include "bench_env.h"
#include "bench_nav.h"
#include "clinic_bench_session.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/med_essentials.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "support/clinic_server.h"
#include "ui/nav/nav.h"
#include "ui/pages/cashbox/cash_box.h"
#include "ui/pages/cashbox/cash_page.h"
#include "widget_bench_main.h"

namespace {

using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::ClinicServer;

// Compares showing one cash day on screen with fetching and parsing the same day, both fed by
// canned JSON from a local ClinicServer. The server is started and the sign-in finished before
// anything is timed. Both measurements check for exactly this many receipts, so a failed or
// partial load throws instead of passing as a fast run. Page and reply are timed in turn inside
// one loop, and their sums are reported together.
constexpr int cashBenchReceipts = 2000;

// A busy day: receipts through the day by four collectors, in the order they were taken.
OJson cashBenchDay() {
    const char* collectors[] = {"lina", "omar", "huda", "sami"};
    OJson items = OJson::array();
    OJson users = OJson::array();
    double total = 0;
    for (int i = 0; i < cashBenchReceipts; ++i) {
        // Spreads the receipts over 600 minutes from 08:00: i = 0 gives 480 (08:00) and i = 1999
        // gives 1079 (17:59). Sixty receipts span exactly 18 minutes, so the seconds wrap to 0
        // just as the minute steps and the times never run backwards.
        const int minute = 8 * 60 + i * 600 / cashBenchReceipts;
        // Amounts cycle from 50 to 500 in steps of 12.5, which a double holds exactly, so the sum
        // has no rounding error.
        const double amount = 50 + i % 37 * 12.5;
        items.push_back({{"at", QStringLiteral("2026-03-04T%1:%2:%3")
                                    .arg(minute / 60, 2, 10, QLatin1Char('0'))
                                    .arg(minute % 60, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                                    .toStdString()},
                         {"patient", "مريض " + std::to_string(i)},
                         {"fileNo", std::to_string(1000 + i)},
                         {"receipt", i + 1},
                         {"name", collectors[i % 4]},
                         {"note", i % 5 == 0 ? "rest of the bill" : ""},
                         {"amount", amount}});
        total += amount;
    }
    // The i % 4 above deals the receipts out in turn, 500 to each collector; the money is simply
    // split into even quarters.
    for (const char* c : collectors)
        users.push_back({{"name", c}, {"count", cashBenchReceipts / 4}, {"total", total / 4}});
    return {{"all", true}, {"total", total}, {"users", users}, {"items", items}};
}

// Seven days ending today: d = 0 is six days ago with nothing taken, d = 6 is today with 6000.
OJson cashBenchWeek() {
    OJson days = OJson::array();
    for (int d = 0; d < 7; ++d)
        days.push_back({{"day", format::ymd(format::today().date().addDays(d - 6)).toStdString()},
                        {"total", 1000.0 * d},
                        {"count", d}});
    return {{"days", days}};
}

// The mode and address are set before login, so that the sign-in goes to the local server.
void cashBenchSession(const ClinicServer& server) {
    QCoro::waitFor(DeviceIdent::init());
    QCoro::waitFor(ApiClient::init());
    QCoro::waitFor(ApiClient::setMode("local"));
    QCoro::waitFor(ApiClient::setLocalUrl(server.baseUrl()));
    if (!QCoro::waitFor(ApiClient::login("clinic-a", "omar", "pw", QString())).b("ok"))
        throw std::runtime_error("sign-in failed");
    clinic_bench::openClinic(false, [](MedEssentials& med) { med.serverBuild = 17; });
}

// Returns seconds from constructing the page to the end of its drawing.
double cashBenchPage(Nav& nav) {
    QElapsedTimer t;
    t.start();
    auto* page = new CashPage;
    nav.replaceAll(page);
    // Loading needs the event loop, so events are pumped in slices of up to 5 ms until the day,
    // week and dues are all in.
    while (page->busy() || !page->weekLoaded() || !page->dues())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!page->box() || page->box()->items.size() != cashBenchReceipts)
        throw std::runtime_error("the day did not load");
    QCoreApplication::processEvents();
    // Pending layouts are forced through now, so the grab draws the cards in their final places.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
    return double(t.nsecsElapsed()) / 1e9;
}

double cashBenchReply() {
    return bench_env::seconds([] {
        const Js reply = QCoro::waitFor(ApiClient::cashbox(format::ymd(format::today().date())));
        const CashBox box = CashBox::fromReply(reply);
        if (box.items.size() != cashBenchReceipts) throw std::runtime_error("the day did not load");
        benchmark::DoNotOptimize(box.total);
    });
}

void BM_CashPageDayOfManyReceipts(benchmark::State& state) {
    ClinicServer server;
    server.addUser("clinic-a", "omar", "pw");
    const OJson day = cashBenchDay();
    const OJson week = cashBenchWeek();
    server.handle("Med/Cashbox", [day](const ClinicRequest& r) {
        // The captured day is const inside the handler, so each request fills in its date on a
        // copy.
        OJson reply = day;
        reply["day"] = r.field("day").value_or(QString()).toStdString();
        return ClinicReply::ok(reply);
    });
    server.handle("Med/CashDays", [week](const ClinicRequest&) { return ClinicReply::ok(week); });
    server.start();
    cashBenchSession(server);
    bench_env::BenchNav shown(720);
    Nav& nav = shown.nav;
    cashBenchPage(nav);  // warms the connection, the store and the fonts
    cashBenchReply();
    double page = 0, reply = 0;
    int runs = 0;
    // Alternating the two sides spreads any drift in machine load over both.
    for (auto _ : state) {
        const double p = cashBenchPage(nav);
        page += p;
        reply += cashBenchReply();
        ++runs;
        // Only the page time becomes the benchmark's own time; the reply time appears just through
        // the means below.
        state.SetIterationTime(p);
    }
    bench_env::noteMeans(state, page, reply, runs, 0.200, "under_200ms");
    server.stop();
}
BENCHMARK(BM_CashPageDayOfManyReceipts)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv, [] { QCoro::waitFor(L::setLang(QStringLiteral("en"))); });
}
