// Throughput of the .NET-style number formats against QString::number(value, 'f', 2) on the
// same inputs; prints each format's time per value as a ratio of the baseline's.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "print/format/net_number_format.h"

namespace {

// Amounts as invoices carry them: cents, a few large totals, some negatives and small rates.
const std::vector<double>& inputs() {
    // Built on the first call and then shared, so every format gets the very same values.
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(20240105);
        std::uniform_int_distribution<long> cents(0, 10'000'000);
        std::uniform_real_distribution<double> rate(0, 1);
        std::vector<double> out;
        for (int i = 0; i < 1024; ++i) {
            // Every fourth value is a rate from 0 to 1, the others are amounts up to 100,000.00.
            // Every seventh is negated, whichever kind it is: value 7 is a negative rate, value 14
            // a negative amount.
            double v = i % 4 == 3 ? rate(rng) : double(cents(rng)) / 100;
            if (i % 7 == 0) v = -v;
            out.push_back(v);
        }
        return out;
    }();
    return values;
}

void baseline(benchmark::State& state) {
    const auto& values = inputs();
    for (auto _ : state) {
        for (double v : values) benchmark::DoNotOptimize(QString::number(v, 'f', 2));
    }
    // Counts values rather than passes over the list, so the rate shown is per value.
    state.SetItemsProcessed(state.iterations() * long(values.size()));
}
// Finalize looks the baseline up by this exact name, so the two strings must change together.
BENCHMARK(baseline)->Name("baseline/QString::number(f,2)");

void netFormat(benchmark::State& state, const char* format) {
    const auto& values = inputs();
    // Converted once, outside the loop, so that only the formatting is timed.
    const QString f = QString::fromLatin1(format);
    for (auto _ : state) {
        for (double v : values) benchmark::DoNotOptimize(netFormatDouble(f, v));
    }
    state.SetItemsProcessed(state.iterations() * long(values.size()));
}
BENCHMARK_CAPTURE(netFormat, F2, "F2")->Name("netFormatDouble/F2");
BENCHMARK_CAPTURE(netFormat, N2, "N2")->Name("netFormatDouble/N2");
// In .NET the three sections serve positive, negative and zero values in turn.
BENCHMARK_CAPTURE(netFormat, custom, "#,##0.00;(#,##0.00);'-'")
    ->Name("netFormatDouble/#,##0.00;(#,##0.00);'-'");
BENCHMARK_CAPTURE(netFormat, R, "R")->Name("netFormatDouble/R");

// Collects the time per iteration of every run and prints the ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps plain iteration runs, leaving out aggregates such as means and runs that failed. A
    // later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto base = times_.find("baseline/QString::number(f,2)");
        // Without a baseline, for instance when a filter left it out, there is nothing to divide
        // by and no ratios are printed.
        if (base == times_.end() || base->second <= 0) return;
        std::printf("\nratio to baseline (time per value; 1.00 = as fast as QString::number(v, 'f', 2)):\n");
        for (const auto& [name, time] : times_) {
            // Each iteration covers the same 1024 values, so the ratio per iteration is also the
            // ratio per value: 300 against 100 prints 3.00.
            if (name != base->first) std::printf("  %-50s %6.2f\n", name.c_str(), time / base->second);
        }
    }

  private:
    // Times are in each run's own unit, so the ratios hold only while all benchmarks here share
    // one.
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows; whatever is left ends the program before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
