#pragma once
// Shared parts of the visit editor's benchmarks: the
// frame of a navigator and a page's first one, a keystroke and a tap as a user's, the paints of a
// widget and the middle and p95 of timings.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <algorithm>
#include <utility>
#include <vector>

#include "bench_keys.h"
#include "ui/nav/nav.h"
#include "widget_bench_main.h"

namespace visit_bench {

// Lays the navigator out and draws it whole, as its next frame.
inline void frame(Nav& nav) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(nav.grab().width());
}

// Seconds from making the page `make` returns to its first frame alone in the navigator, events
// running until `ready(page)` holds.
template <class Make, class Ready>
double firstFrame(Nav& nav, Make&& make, Ready&& ready) {
    // The pages closed before are gone, as the program's event loop deletes them between two taps;
    // processEvents alone never does, and every page opened here would stay in the window (and in
    // each walk of its widgets) until the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer t;
    t.start();
    auto* page = make();
    nav.replaceAll(page);
    while (!ready(page)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    frame(nav);
    return double(t.nsecsElapsed()) / 1e9;
}

template <class Make>
double firstFrame(Nav& nav, Make&& make) {
    return firstFrame(nav, std::forward<Make>(make), [](QWidget*) { return true; });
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
    bench_keys::strike(line, key, text);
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

}  // namespace visit_bench
