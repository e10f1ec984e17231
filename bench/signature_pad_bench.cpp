// A frame of the signing box while a stroke is drawn: one point added and the box drawn, once the box
// already holds 200 strokes, against the same frame during the first stroke (and, apart, the second:
// the first drawn over finished ink), in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_env.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"
#include "widget_bench_main.h"

namespace {

constexpr int kPadBenchPoints = 40;

// One stroke of kPadBenchPoints points across the box, the frame timed after each point.
std::vector<double> padBenchStroke(SignatureController& ink, SignaturePad& pad, QImage& target, int row) {
    std::vector<double> frames;
    const QSizeF size = pad.size();
    const double y = 20 + (row * 7) % int(size.height() - 40);
    ink._down(1, QPointF(10, y), size);
    for (int i = 1; i <= kPadBenchPoints; ++i) {
        QElapsedTimer t;
        t.start();
        ink._move(1, QPointF(10 + i * 12, y + 8 * std::sin(i * 0.7)), size);
        QPainter p(&target);
        pad.render(&p);
        p.end();
        frames.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    ink._up(1, [] {});
    return frames;
}

double padBenchPercentile(std::vector<double> v, double share) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

double padBenchMean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

void BM_SignaturePadFrameAfter200Strokes(benchmark::State& state) {
    std::vector<double> first, second, late;
    for (auto _ : state) {
        SignatureController ink;
        SignaturePadOptions o;
        o.height = 150;
        SignaturePad pad(&ink, o);
        pad.resize(600, 150);
        pad.show();
        QCoreApplication::processEvents();
        QImage target(pad.size(), QImage::Format_ARGB32_Premultiplied);
        const std::vector<double> start = padBenchStroke(ink, pad, target, 0);
        first.insert(first.end(), start.begin(), start.end());
        // The second stroke is the first drawn over finished ink: a frame that costs more than it
        // because of the stroke count would keep growing after it.
        const std::vector<double> next = padBenchStroke(ink, pad, target, 1);
        second.insert(second.end(), next.begin(), next.end());
        for (int s = 2; s < 200; ++s) padBenchStroke(ink, pad, target, s);
        const std::vector<double> after = padBenchStroke(ink, pad, target, 200);
        late.insert(late.end(), after.begin(), after.end());
        state.SetIterationTime(padBenchMean(after) / 1e3);
    }
    state.counters["first_stroke_ms"] = padBenchMean(first);
    state.counters["second_stroke_ms"] = padBenchMean(second);
    state.counters["after_200_ms"] = padBenchMean(late);
    state.counters["ratio_to_second"] =
        padBenchMean(second) > 0 ? padBenchMean(late) / padBenchMean(second) : 0;
    state.counters["p95_after_200_ms"] = padBenchPercentile(late, 0.95);
    state.counters["ratio"] = padBenchMean(first) > 0 ? padBenchMean(late) / padBenchMean(first) : 0;
}
BENCHMARK(BM_SignaturePadFrameAfter200Strokes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
