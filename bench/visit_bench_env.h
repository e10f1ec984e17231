#pragma once
// Shared parts of the visit editor's benchmarks: a Qt application with a data folder of its own, the
// frame of a navigator, a keystroke and a tap as a user's, the paints of a widget and the
// middle and p95 of timings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "bench_env.h"
#include "data/local/local_store.h"
#include "ui/nav/nav.h"

namespace visit_bench {

// Lays the navigator out and draws it whole, as its next frame.
inline void frame(Nav& nav) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
}

// Counts the paints of the widget it watches: each timed keystroke must include its frame.
class Paints : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, e);
    }
};

// One key typed into the line and the frame that shows it: digits, then as many backspaces, so the
// text stays short and keeps changing.
inline double key(QLineEdit* line, int i) {
    const bool erase = (i / 3) % 2 == 1;
    const int key = erase ? Qt::Key_Backspace : Qt::Key_5;
    const QString text = erase ? QString() : QStringLiteral("5");
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(line, &press);
    QCoreApplication::sendEvent(line, &release);
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e9;
}

// A press and a release at the widget's centre, as a finger's tap.
inline void tap(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

inline double p50(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

inline double p95(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

// Runs the benchmarks in a widget application with a data folder and configuration home of its own.
inline int runAll(int argc, char** argv) {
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

}  // namespace visit_bench
