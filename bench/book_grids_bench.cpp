// The appointment book's grids: the day grid of 12 targets over 144 rows, from its input to its first
// frame, against a bare widget painting the same rectangles in the same scroll area; and the week grid
// scrolled a step at a time, each step's frame against the same bare widget scrolled alike.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "core/text/format.h"
#include "data/local/app_session.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/book_week_grid.h"
#include "visit_bench_env.h"
#include "widget_bench_main.h"

namespace {

// Builds one set of appointments, feeds it to the real grid and, turned into plain rectangles, to
// a bare widget in a scroll area, and times both through the same frame routine. The day benchmark
// makes new windows in each iteration, so it pays for construction and first layout; the week
// benchmark keeps both windows open and pays for scrolling alone. Times are gathered in seconds
// and turned into milliseconds for the counters. The session is filled before either grid is
// created. The sheet's geometry (64 pixels at the left, columns of 180) must agree between the
// bare widget and the block builder.
constexpr int gridBenchTargets = 12;
constexpr int gridBenchSlot = 10;  // minutes: 144 rows over the day
constexpr int gridBenchDayAppts = 300;
constexpr int gridBenchWeekAppts = 2000;
constexpr int gridBenchWidth = 1400;
constexpr int gridBenchHeight = 900;

QString gridBenchDoctor(int i) {
    return QStringLiteral("dr%1").arg(i);
}

// The day runs from minute 0 to 1440 in steps of 10, which gives the 144 rows that the baseline
// computes for itself as 24 * 60 / gridBenchSlot.
WorkHours gridBenchHours() {
    WorkHours hours;
    hours.days = QStringLiteral("1111111");
    hours.from = 0;
    hours.to = 24 * 60;
    hours.slot = gridBenchSlot;
    hours.explicit_ = true;
    return hours;
}

QDate gridBenchDay() {
    const QDate today = format::today().date();
    // Going to the 1st before adding a month keeps short months from clamping the date: a run on
    // 31 January gives 1 February, then 10 February.
    return QDate(today.year(), today.month(), 1).addMonths(1).addDays(9);
}

QList<MedAppt> gridBenchAppts(int n, const QDate& from, int days, int doctors) {
    QList<MedAppt> out;
    for (int i = 0; i < n; ++i) {
        MedAppt a;
        a.Id = QStringLiteral("a%1").arg(i);
        a.PatientName = QStringLiteral("Patient %1").arg(i);
        // As 7 and 144 share no factor, the slots are all used before one repeats: i = 25 gives
        // 175 % 144 = 31, or 05:10. With 12 doctors the 145th appointment falls on the first one's
        // doctor and slot, so 300 appointments stack two or three deep in 144 cells. Over 7 days a
        // cell repeats after 1,008 appointments.
        a.StartAt =
            QDateTime(from.addDays(i % days), QTime(0, 0)).addSecs(60 * gridBenchSlot * ((i * 7) % 144));
        a.DoctorUser = gridBenchDoctor(i % doctors);
        // One appointment in six has status 3. With 12 doctors these all belong to dr5 and dr11.
        a.Status = i % 6 == 5 ? 3 : 0;
        out << a;
    }
    return out;
}

void gridBenchClinic() {
    MedEssentials med;
    med.ok = true;
    med.clinic.state = 2;
    for (int i = 0; i < gridBenchTargets; ++i)
        med.doctors << MedDoctorItem(gridBenchDoctor(i), QStringLiteral("Dr %1").arg(i), QString(), QString(),
                                     2);
    med.hours = gridBenchHours();
    AppSession::setMed(med);
}

QList<QuickTarget> gridBenchTargetsList() {
    QList<QuickTarget> out;
    for (int i = 0; i < gridBenchTargets; ++i)
        out << QuickTarget{gridBenchDoctor(i), QStringLiteral("Dr %1").arg(i), QString(), false};
    return out;
}

// The baseline: one widget the size of the grid's sheet painting a rectangle per cell and per
// appointment, and the hour lines, as the grid's parts do.
class GridBenchBare : public QWidget {
  public:
    GridBenchBare(int columns, int rows, QList<QRect> blocks)
        : columns_(columns), rows_(rows), blocks_(blocks) {
        // Twelve columns make a sheet 2,224 pixels wide, more than the window's 1,400, while the
        // week's seven need 1,324.
        setFixedSize(64 + columns * 180, rows * book_views::kRowHeight);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        const int h = book_views::kRowHeight;
        for (int c = 0; c < columns_; ++c)
            for (int r = 0; r < rows_; ++r) {
                const QRect cell(64 + c * 180 + 4, r * h + 2, 172, h - 4);
                // Cells outside the exposed area are skipped, so a frame costs what is visible and
                // not the whole sheet.
                if (!e->rect().intersects(cell)) continue;
                p.fillRect(cell, QColor(0xF4, 0xF7, 0xF6));
                p.drawText(cell, Qt::AlignCenter, QStringLiteral("+ 10:20"));
            }
        // Blocks go over the cells and the row lines over both; another order would hide part of
        // the drawing.
        for (const QRect& b : blocks_)
            if (e->rect().intersects(b)) {
                p.fillRect(b, QColor(0xDD, 0xE6, 0xFB));
                p.drawText(b.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("10:20 Patient"));
            }
        for (int r = 0; r < rows_; ++r) p.fillRect(QRect(0, r * h, width(), 1), QColor(0xE3, 0xEA, 0xE8));
    }

  private:
    int columns_;
    int rows_;
    QList<QRect> blocks_;
};

QList<QRect> gridBenchBlocks(const QList<MedAppt>& appts, const std::function<int(const MedAppt&)>& column) {
    QList<QRect> out;
    for (const MedAppt& a : appts) {
        // Whole slots since midnight: 05:10 is minute 310, so row 31. Appointments sharing a cell
        // give identical rectangles, painted one over the other.
        const int row = (a.StartAt.time().hour() * 60 + a.StartAt.time().minute()) / gridBenchSlot;
        out << QRect(64 + column(a) * 180 + 4, row * book_views::kRowHeight + 2, 172,
                     book_views::kRowHeight - 4);
    }
    return out;
}

// A window holding one widget, laid out at the benchmark's size.
struct GridBenchWindow {
    // The window must be declared before the layout, whose initialiser takes its address. Held
    // widgets become the window's children and are destroyed with it.
    QWidget window;
    QVBoxLayout* box = new QVBoxLayout(&window);
    GridBenchWindow() {
        box->setContentsMargins(0, 0, 0, 0);
        window.resize(gridBenchWidth, gridBenchHeight);
        window.show();
    }
    void hold(QWidget* w) { box->addWidget(w); }
};

double gridBenchFrame(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A widget added to a window already visible is shown by a queued call, so events must run
    // before the repaint. The repaint is synchronous, which lets a caller's timer include the
    // painting.
    QCoreApplication::processEvents();
    window.repaint();
    return 0;
}

void BM_DayGridFirstFrame(benchmark::State& state) {
    gridBenchClinic();
    const QDate day = gridBenchDay();
    const QList<MedAppt> appts = gridBenchAppts(gridBenchDayAppts, day, 1, gridBenchTargets);
    const QList<QRect> blocks =
        gridBenchBlocks(appts, [](const MedAppt& a) { return a.DoctorUser.mid(2).toInt(); });
    std::vector<double> ours, bare;
    for (auto _ : state) {
        {
            GridBenchWindow shown;
            QElapsedTimer t;
            // The empty window is already shown, so only building, filling and painting its
            // content is timed.
            t.start();
            auto* grid = new BookDayGrid;
            shown.hold(grid);
            grid->setInput({day, gridBenchHours(), gridBenchTargetsList(), appts, true});
            gridBenchFrame(shown.window);
            ours.push_back(double(t.nsecsElapsed()) / 1e9);
            state.SetIterationTime(ours.back());
        }
        {
            GridBenchWindow shown;
            QElapsedTimer t;
            t.start();
            auto* area = new QScrollArea;
            area->setFrameShape(QFrame::NoFrame);
            area->setWidget(new GridBenchBare(gridBenchTargets, 24 * 60 / gridBenchSlot, blocks));
            shown.hold(area);
            gridBenchFrame(shown.window);
            bare.push_back(double(t.nsecsElapsed()) / 1e9);
        }
        // Event processing alone may leave deferred deletions waiting; flushing them here, outside
        // both timers, keeps one round's leftovers out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double o = visit_bench::p50(ours), b = visit_bench::p50(bare);
    state.counters["grid_p50_ms"] = o * 1e3;
    state.counters["bare_p50_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? o / b : 0;
    state.counters["under_100ms"] = o < 0.100 ? 1 : 0;
}

// Scrolls the bar by a step down to the end and back, each step's frame timed.
std::vector<double> gridBenchScroll(QScrollBar* bar, QWidget& window, int steps) {
    std::vector<double> frames;
    int direction = 1;
    for (int i = 0; i < steps; ++i) {
        // The bar clamps the value, so the last step may be shorter: with a maximum of 1000, 960
        // goes to 1000, then back to 880. Each call sets out downwards from where the previous one
        // stopped.
        if (bar->value() >= bar->maximum()) direction = -1;
        if (bar->value() <= bar->minimum()) direction = 1;
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + direction * 120);
        gridBenchFrame(window);
        frames.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    return frames;
}

void BM_WeekGridScroll(benchmark::State& state) {
    gridBenchClinic();
    const QDate weekStart = book_views::weekStartOf(gridBenchDay());
    // A single doctor, dr0, owns the whole week, matching the first target given to the grid
    // below.
    const QList<MedAppt> appts = gridBenchAppts(gridBenchWeekAppts, weekStart, 7, 1);
    const QList<QRect> blocks = gridBenchBlocks(
        appts, [&weekStart](const MedAppt& a) { return int(weekStart.daysTo(a.StartAt.date())); });
    GridBenchWindow shownGrid;
    auto* grid = new BookWeekGrid;
    shownGrid.hold(grid);
    grid->setInput({weekStart, gridBenchHours(), gridBenchTargetsList().first(), appts, true});
    // Both first frames are painted before the loop, so no step pays for the initial layout.
    gridBenchFrame(shownGrid.window);
    GridBenchWindow shownBare;
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(new GridBenchBare(7, 24 * 60 / gridBenchSlot, blocks));
    shownBare.hold(area);
    gridBenchFrame(shownBare.window);
    std::vector<double> ours, bare;
    for (auto _ : state) {
        const std::vector<double> o = gridBenchScroll(grid->verticalBar(), shownGrid.window, 40);
        const std::vector<double> b = gridBenchScroll(area->verticalScrollBar(), shownBare.window, 40);
        ours.insert(ours.end(), o.begin(), o.end());
        bare.insert(bare.end(), b.begin(), b.end());
        // An iteration's time is the sum of its 40 steps, whereas the percentiles below are taken
        // over single frames, 120 in three iterations.
        state.SetIterationTime(std::accumulate(o.begin(), o.end(), 0.0));
    }
    const double o = visit_bench::p95(ours), b = visit_bench::p95(bare);
    state.counters["grid_p95_ms"] = o * 1e3;
    state.counters["bare_p95_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? o / b : 0;
    state.counters["p95_under_16ms"] = o < 0.016 ? 1 : 0;
}

}  // namespace

// Manual time keeps the baseline's share of each iteration out of the reported time.
BENCHMARK(BM_DayGridFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekGridScroll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
