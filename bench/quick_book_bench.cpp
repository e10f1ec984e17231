// The quick booking page with 10 doctors and 3,000 bookings over the 14 days it shows: from the
// page's making to its first frame with the grid (the range read once, the cells of the chosen
// doctor, the columns in view), and a switch of the chosen doctor to the repainted grid; each
// against a bare page (the same header over an empty body) made and painted in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>

#include "bench_env.h"
#include "clinic_bench_session.h"

#include "core/env/clock.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_frame.h"
#include "widget_bench_main.h"

namespace {

constexpr int quickBenchDoctors = 10;
constexpr int quickBenchBookings = 3000;

// Opens the clinic with its doctors and opening hours, then saves the bookings through MedStore
// one at a time, each awaited before the next.
void quickBenchClinic() {
    clinic_bench::openClinic(true, [](MedEssentials& med) {
        for (int i = 0; i < quickBenchDoctors; ++i)
            med.doctors << MedDoctorItem(QStringLiteral("dr%1").arg(i), QStringLiteral("Dr %1").arg(i),
                                         QString(), QString(), 2);
        med.hours = clinic_bench::everyDayHours();
    });
    const QDateTime start(QDate::currentDate(), QTime(8, 0));
    for (int i = 0; i < quickBenchBookings; ++i) {
        MedAppt a;
        a.PatientName = QStringLiteral("Patient %1").arg(i);
        // Bookings go round the 14 days first, then move on by one 20-minute slot, with 36 slots
        // from 08:00 to 19:40. Booking 100 falls on day 100 % 14 = 2 in slot 100 / 14 = 7, at
        // 10:20, with dr0. Doctor, day and slot all repeat after 2520 bookings, so the first 480
        // each have a twin.
        a.StartAt = start.addDays(i % 14).addSecs(60 * 20 * ((i / 14) % 36));
        a.DoctorUser = QStringLiteral("dr%1").arg(i % quickBenchDoctors);
        QCoro::waitFor(MedStore::saveAppt(a));
    }
}

// Brings a frame fully up to date before returning: pending layouts first, then queued events,
// then a repaint that draws at once instead of waiting for the event loop. This keeps the drawing
// inside the caller's timed span.
void quickBenchPaint(QWidget* frame) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    frame->repaint();
}

// The baseline: it shares PageFrame and ClinicHeader with a real page, so the gap between the two
// times comes from the content.
class QuickBenchBare : public PageFrame {
  public:
    QuickBenchBare() {
        setHeader(new ClinicHeader(QStringLiteral("Book"), QStringLiteral("Patient")));
        setBody(new QWidget);
    }
};

// A navigator on screen, registered as the application's for as long as this object lives. The
// empty first page gives the benchmarks a top widget to push from. The destructor clears the
// registration before the member nav is destroyed, so no pointer to a dead navigator remains.
struct QuickBenchNav {
    Nav nav;
    QuickBenchNav() {
        nav::setAppNav(&nav);
        nav.replaceAll(new QWidget);
        nav.resize(1000, 800);
        nav.show();
    }
    ~QuickBenchNav() { nav::setAppNav(nullptr); }
};

void quickBenchReady() {
    // Both benchmarks call this in one process, so the bookings are saved only the first time,
    // while the clock is set on each call.
    static bool filled = false;
    if (!filled) quickBenchClinic();
    filled = true;
    // Mid-morning, so that the range starts part-way through today.
    Clock::setSource([] { return QDateTime(QDate::currentDate(), QTime(10, 35)); });
}

void BM_QuickBookOpen(benchmark::State& state) {
    quickBenchReady();
    QuickBenchNav shown;
    std::vector<double> page_times, bare_times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto opening = dialogs::push(shown.nav.top(), new QuickBookPage(QuickPick{std::nullopt, "Rana", {}}));
        auto* page = qobject_cast<QuickBookPage*>(shown.nav.top());
        while (!page->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        quickBenchPaint(&shown.nav);
        const double p = double(t.nsecsElapsed()) / 1e9;
        // The page is closed and its opening task finished before the second timer starts, so
        // neither is charged to the bare page.
        shown.nav.pop();
        QCoro::waitFor(std::move(opening));
        QElapsedTimer b;
        b.start();
        auto bareOpening = dialogs::push(shown.nav.top(), new QuickBenchBare);
        quickBenchPaint(&shown.nav);
        const double bare = double(b.nsecsElapsed()) / 1e9;
        shown.nav.pop();
        QCoro::waitFor(std::move(bareOpening));
        page_times.push_back(p);
        bare_times.push_back(bare);
        state.SetIterationTime(p);
    }
    // The times are in seconds, as is the limit: 0.250 matches the 250 ms in the counter's name.
    bench_env::noteMedians(state, page_times, "bare", bare_times, 0.250, "p50_under_250ms");
    state.counters["load1"] = bench_env::loadAverage();
}
BENCHMARK(BM_QuickBookOpen)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// Keeps one loaded page open for all iterations, so loading it stays outside the timed spans and
// only the switch and its repaint are measured.
void BM_QuickBookTargetSwitch(benchmark::State& state) {
    quickBenchReady();
    QuickBenchNav shown;
    auto opening = dialogs::push(shown.nav.top(), new QuickBookPage(QuickPick{std::nullopt, "Rana", {}}));
    auto* page = qobject_cast<QuickBookPage*>(shown.nav.top());
    while (!page->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    quickBenchPaint(&shown.nav);
    auto* bare = new QuickBenchBare;
    std::vector<double> page_times, bare_times;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The index runs 1, 2, up to 9, then 0, so each iteration chooses a different one from the
        // iteration before.
        page->_choose(++step % quickBenchDoctors);
        quickBenchPaint(&shown.nav);
        const double p = double(t.nsecsElapsed()) / 1e9;
        // The bare page redrawn the same way: its header and body made again and painted.
        QElapsedTimer b;
        b.start();
        bare->setParent(nullptr);
        delete bare;
        bare = new QuickBenchBare;
        // Given the navigator's size so that both paint the same area, and shown because repaint
        // does nothing on a hidden widget.
        bare->resize(shown.nav.size());
        bare->show();
        quickBenchPaint(bare);
        const double q = double(b.nsecsElapsed()) / 1e9;
        page_times.push_back(p);
        bare_times.push_back(q);
        state.SetIterationTime(p);
    }
    // The bare page has no parent, so this function owns it: each iteration deletes the previous
    // one and the last goes here.
    delete bare;
    bench_env::noteMedians(state, page_times, "bare", bare_times, 0.050, "p50_under_50ms");
    state.counters["load1"] = bench_env::loadAverage();
    shown.nav.pop();
    QCoro::waitFor(std::move(opening));
}
BENCHMARK(BM_QuickBookTargetSwitch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
