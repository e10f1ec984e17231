// The ESC/POS job of an 80 mm × 150 mm receipt (576 dots × 1080 rows) from its captured picture, in
// both picture modes, against two plain passes over the same pixels: a copy of the bytes and the
// dark/light test alone. Prints milliseconds per job, the 50 ms goal, and the ratios to the baselines.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "print/spool/esc_pos_job.h"

namespace {

constexpr int kDots = 576;
constexpr int kRows = 1080;

// Draws the receipt on the first call and hands out the same bytes afterwards, so pointers into
// them stay valid. Drawing text needs a live QGuiApplication. Each benchmark calls this before its
// loop, which keeps the drawing out of the timings.
const QByteArray& receiptPixels() {
    static const QByteArray pixels = [] {
        QImage image(kDots, kRows, QImage::Format_RGBA8888);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(8, 8, kDots - 16, 60, Qt::black);
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Baselines run from 110 to 1010 in steps of 30, giving 31 lines of text.
        for (int y = 110; y < kRows - 40; y += 30)
            painter.drawText(12, y, QStringLiteral("Consultation fee ........ 25.000   #%1").arg(y));
        painter.fillRect(0, kRows - 30, kDots, 3, QColor(120, 120, 120));
        painter.end();
        // Rows are joined without padding, 576 × 4 = 2304 bytes each, 2,488,320 in all.
        QByteArray out;
        for (int y = 0; y < kRows; ++y)
            out.append(reinterpret_cast<const char*>(image.constScanLine(y)), kDots * 4);
        return out;
    }();
    return pixels;
}

void baselineCopy(benchmark::State& state) {
    const QByteArray& pixels = receiptPixels();
    // Allocated once, outside the loop, so that only the copy is timed.
    QByteArray copy(pixels.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.constData(), size_t(pixels.size()));
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, or it could drop the memcpy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(baselineCopy)->Name("baseline/memcpy")->Unit(benchmark::kMillisecond);

void baselineThreshold(benchmark::State& state) {
    const auto* px = reinterpret_cast<const uchar*>(receiptPixels().constData());
    for (auto _ : state) {
        long dark = 0;
        for (int i = 0; i < kDots * kRows; ++i) {
            const uchar* p = px + size_t(i) * 4;
            // The weights add up to 1000, so the limit is a grey level of 160: the rule at 120
            // gives 120000 and counts as dark, white gives 255000 and doesn't. Alpha is ignored.
            dark += (299u * p[0] + 587u * p[1] + 114u * p[2]) < 160000u;
        }
        benchmark::DoNotOptimize(dark);
    }
}
BENCHMARK(baselineThreshold)->Name("baseline/threshold")->Unit(benchmark::kMillisecond);

// Times the whole job, including the allocation and release of its bytes. With five copies the
// figure covers all five, yet it meets the same goal and the same single-pass baselines.
void escPos(benchmark::State& state, int mode, int copies) {
    const QByteArray& pixels = receiptPixels();
    for (auto _ : state) {
        QByteArray job = EscPosJob::build(pixels, kDots, kRows, copies, true, 4, mode);
        benchmark::DoNotOptimize(job.data());
    }
}
BENCHMARK_CAPTURE(escPos, raster, 0, 1)->Name("EscPosJob/raster(GS v 0)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(escPos, columns, 1, 1)->Name("EscPosJob/columns(ESC *)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(escPos, raster5, 0, 5)->Name("EscPosJob/raster(GS v 0) x5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(escPos, columns5, 1, 5)->Name("EscPosJob/columns(ESC *) x5")->Unit(benchmark::kMillisecond);

class EscRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto copy = seconds_.find("baseline/memcpy");
        const auto threshold = seconds_.find("baseline/threshold");
        // A filter on the command line can leave out a baseline; then there is nothing to divide
        // by and the table is skipped.
        if (copy == seconds_.end() || threshold == seconds_.end()) return;
        std::printf("\n80 mm x 150 mm receipt, %d x %d dots (goal: under 50 ms per job)\n", kDots, kRows);
        std::printf("  %-32s %9s %8s %10s %10s\n", "", "ms", "goal", "/memcpy", "/threshold");
        for (const auto& [name, s] : seconds_) {
            if (name.rfind("baseline/", 0) == 0) continue;
            std::printf("  %-32s %9.3f %8s %10.1f %10.2f\n", name.c_str(), s * 1e3,
                        s < 0.050 ? "met" : "MISSED", s / copy->second, s / threshold->second);
        }
        std::printf("  %-32s %9.3f\n  %-32s %9.3f\n", "baseline/memcpy", copy->second * 1e3,
                    "baseline/threshold", threshold->second * 1e3);
    }

  private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application is built, which reads it to choose its platform. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has already taken its own arguments out of the list and this takes the library's, so
    // whatever remains is unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    EscRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
