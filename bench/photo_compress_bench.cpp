// Compressing a 12-megapixel JPEG for an attachment on the background worker, awaited from the UI
// thread, against the same work done bare in the same run: one QImageReader read, a smooth scale to
// 1600 pixels wide and a JPEG write at quality 80. While ours runs, a 1 ms timer on the UI thread
// records the longest gap between its ticks (the longest frame the screen would miss).
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "bench_env.h"
#include "ui/pages/attachments/photo_compress.h"

namespace {

// A camera-like picture: smooth gradients with fine detail, so the codec has real work.
QByteArray twelveMegapixelJpeg() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x / 16) % 256, (y / 12) % 256, ((x * 7) ^ (y * 13)) % 256);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 92);
    return out;
}

QByteArray bareCompress(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAutoTransform(true);
    const QImage scaled = reader.read().scaledToWidth(1600, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPEG", 80);
    return out;
}

void BM_PhotoCompressVsBare(benchmark::State& state) {
    const QByteArray photo = twelveMegapixelJpeg();
    std::vector<double> ratios;
    double ours = 0;
    double bare = 0;
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start(1);
        const double t = bench_env::seconds([&] { QCoro::waitFor(photo_compress::onWorker(photo)); });
        ticker.stop();
        gap = std::max(gap, sinceTick.nsecsElapsed());
        longestGapNs = std::max(longestGapNs, gap);
        state.SetIterationTime(t);
        const double b = bench_env::seconds([&] { benchmark::DoNotOptimize(bareCompress(photo)); });
        ours += t;
        bare += b;
        ratios.push_back(t / b);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / bare;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    state.counters["bare_ms"] = bare / double(state.iterations()) * 1e3;
    state.counters["ui_gap_ms"] = double(longestGapNs) / 1e6;
}
BENCHMARK(BM_PhotoCompressVsBare)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("load_average_at_start", std::to_string(bench_env::loadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
