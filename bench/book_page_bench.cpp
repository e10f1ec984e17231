// The appointment book page on the wide desk: a day change with 300 appointments over 20 booking
// targets, from the tap to the frame painted with the new day, against reading the same day alone
// (`MedStore::apptsForDay`); and the switch to the week view with 2,000 appointments in the week,
// against reading the week alone (`MedStore::apptsBetween`), its median and 95th percentile. Also counts the
// day rebuilds made by a reload of a day that did not change (served from the store's cache: none expected).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "bench_env.h"
#include "clinic_bench_session.h"

#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "ui/nav/nav.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/book/book_views.h"
#include "widget_bench_main.h"

namespace {

constexpr int bookBenchTargets = 20;  // 19 doctors and a service department
constexpr int bookBenchDayAppts = 300;
constexpr int bookBenchWeekAppts = 2000;

// The 10th of next month: it, the next day and the week after stay within one month and away from
// its edges, so a day change needs no new counts whatever the date of the run.
QDate bookBenchDay() {
    const QDate today = format::today().date();
    return QDate(today.year(), today.month(), 1).addMonths(1).addDays(9);
}

QString bookBenchDoctor(int i) {
    return QStringLiteral("dr%1").arg(i);
}

void bookBenchSave(int n, const QDate& day, const std::function<QString(int)>& doctor) {
    for (int i = 0; i < n; ++i) {
        MedAppt a;
        a.PatientName = QStringLiteral("Patient %1").arg(i);
        a.StartAt = QDateTime(day, QTime(8, 0)).addSecs(60 * ((i * 7) % (12 * 60)));
        a.DoctorUser = doctor(i);
        a.Status = i % 6 == 5 ? 3 : 0;
        QCoro::waitFor(MedStore::saveAppt(a));
    }
}

// The signed-in clinic, offline so nothing asks a server, with two busy days and one busy week.
void bookBenchClinic() {
    clinic_bench::openClinic(
        true,
        [](MedEssentials& med) {
            med.doctor.isDoctor = true;
            for (int i = 0; i < bookBenchTargets - 1; ++i)
                med.doctors << MedDoctorItem(bookBenchDoctor(i), QStringLiteral("Dr %1").arg(i), QString(),
                                             QString(), 2);
            MedDeptItem lab;
            lab.id = QStringLiteral("lab");
            lab.name = QStringLiteral("Laboratory");
            lab.kind = 1;
            med.depts << lab;
            med.hours = clinic_bench::everyDayHours();
        },
        QStringLiteral("dr0"));
    const auto spread = [](int i) { return bookBenchDoctor(i % (bookBenchTargets - 1)); };
    bookBenchSave(bookBenchDayAppts, bookBenchDay(), spread);
    bookBenchSave(bookBenchDayAppts, bookBenchDay().addDays(1), spread);
    // The week of the signed-in doctor's own column, a week later.
    const QDate weekStart = book_views::weekStartOf(bookBenchDay().addDays(7));
    for (int d = 0; d < 7; ++d)
        bookBenchSave(bookBenchWeekAppts / 7 + (d < bookBenchWeekAppts % 7 ? 1 : 0), weekStart.addDays(d),
                      [](int) { return bookBenchDoctor(0); });
}

// Until the page's reads have ended, then its frame painted; seconds since `t` started.
double bookBenchSettled(AppointmentsPage* page, QWidget* frame, const QElapsedTimer& t) {
    while (page->busy() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    frame->repaint();
    return double(t.nsecsElapsed()) / 1e9;
}

struct BookBenchPage {
    Nav nav;
    AppointmentsPage* page = new AppointmentsPage;
    BookBenchPage() {
        nav.replaceAll(page);
        nav.resize(1400, 900);
        nav.show();
        bookBenchSettled(page, &nav, QElapsedTimer());
    }
};

void bookBenchReady() {
    static bool filled = false;
    if (!filled) bookBenchClinic();
    filled = true;
}

void BM_BookDayChange(benchmark::State& state) {
    bookBenchReady();
    BookBenchPage shown;
    std::vector<double> page_times, read_times;
    int step = 0;
    for (auto _ : state) {
        const QDate day = bookBenchDay().addDays(step++ % 2);
        QElapsedTimer t;
        t.start();
        shown.page->_pickDay(day);
        const double p = bookBenchSettled(shown.page, &shown.nav, t);
        // The read alone of the other day, so that neither is served from the store's cache.
        const QDate other = bookBenchDay().addDays(step % 2);
        QElapsedTimer r;
        r.start();
        QCoro::waitFor(MedStore::apptsForDay(AppSession::clinicScope(), other));
        const double b = double(r.nsecsElapsed()) / 1e9;
        // Back to where the page is, for the next tap to read afresh as well.
        QCoro::waitFor(MedStore::apptsForDay(AppSession::clinicScope(), day));
        page_times.push_back(p);
        read_times.push_back(b);
        state.SetIterationTime(p);
    }
    // The baseline's reads replaced the store's cached list: one reload takes it, the next must not.
    QCoro::waitFor(shown.page->_load());
    const int applied = shown.page->dayApplied();
    QCoro::waitFor(shown.page->_load());
    state.counters["unchanged_day_rebuilds"] = shown.page->dayApplied() - applied;
    bench_env::noteMedians(state, page_times, "read", read_times, 0.100, "p50_under_100ms");
}

void BM_BookWeekSwitch(benchmark::State& state) {
    bookBenchReady();
    BookBenchPage shown;
    shown.page->_pickDay(bookBenchDay().addDays(7));
    bookBenchSettled(shown.page, &shown.nav, QElapsedTimer());
    const QDate weekStart = book_views::weekStartOf(bookBenchDay().addDays(7));
    std::vector<double> page_times, read_times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        shown.page->_setView(1);
        const double p = bookBenchSettled(shown.page, &shown.nav, t);
        state.counters["week_appts"] = double(shown.page->weekAppts().size());
        QElapsedTimer r;
        r.start();
        QCoro::waitFor(MedStore::apptsBetween(AppSession::clinicScope(), weekStart, weekStart.addDays(7),
                                              std::nullopt, bookBenchDoctor(0)));
        const double b = double(r.nsecsElapsed()) / 1e9;
        page_times.push_back(p);
        read_times.push_back(b);
        state.SetIterationTime(p);
        shown.page->_setView(0);
        bookBenchSettled(shown.page, &shown.nav, QElapsedTimer());
    }
    bench_env::noteMedians(state, page_times, "read", read_times, 0.100, "p50_under_100ms");
    bench_env::noteP95(state, page_times, "read", read_times, 0.080, "p95_under_80ms");
    state.counters["load1"] = bench_env::loadAverage();
}

}  // namespace

BENCHMARK(BM_BookDayChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Enough switches for the 95th percentile to be the second slowest rather than the slowest.
BENCHMARK(BM_BookWeekSwitch)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
