// Throughput of L::t against a plain QHash<QString, QString> lookup of the same keys and texts;
// prints the ratio of the two times per lookup after both have run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <map>
#include <string>

#include "core/l10n/l10n.h"

namespace {

// An even spread of the table's keys, with a few missing ones as screens sometimes ask for.
const QStringList& sampleKeys() {
    static const QStringList keys = [] {
        QStringList all = L::mainKeys();
        all.sort();
        QStringList picked;
        const qsizetype step = qMax<qsizetype>(1, all.size() / 250);
        for (qsizetype i = 0; i < all.size(); i += step) picked << all[i];
        picked << QStringLiteral("bench.missing1") << QStringLiteral("bench.missing2");
        return picked;
    }();
    return keys;
}

void BM_PlainHash(benchmark::State& state) {
    QHash<QString, QString> plain;
    for (const QString& key : sampleKeys()) plain.insert(key, L::t(key));
    const QStringList& keys = sampleKeys();
    for (auto _ : state) {
        for (const QString& key : keys) {
            QString text = plain.value(key, key);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_LT(benchmark::State& state) {
    const QStringList& keys = sampleKeys();
    for (auto _ : state) {
        for (const QString& key : keys) {
            QString text = L::t(key);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

BENCHMARK(BM_PlainHash);
BENCHMARK(BM_LT);

// Keeps the time per iteration of each benchmark so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const {
        const auto base = times_.find("BM_PlainHash");
        const auto lt = times_.find("BM_LT");
        if (base == times_.end() || lt == times_.end() || base->second <= 0) return;
        std::printf("L::t / plain QHash lookup: %.2fx\n", lt->second / base->second);
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
