// Throughput of format::parseIso against Qt's own ISO-8601 reader on the same texts: the
// stored forms (dates and date-times over a few hundred distinct days, as rows of a clinic's
// tables hold them) and a share of the general forms that take the slow path.
// Run it with TZ set: without TZ, glibc re-reads the zone file on every local-time conversion
// that Qt makes, and that cost (microseconds) swamps both sides of the comparison.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <map>
#include <string>

#include "core/text/format.h"

namespace {

QStringList storedTexts() {
    QStringList texts;
    const QDateTime first(QDate(2023, 1, 1), QTime(8, 0));
    for (int i = 0; i < 4000; ++i) {
        const QDateTime t = first.addDays(i % 400).addSecs((i * 397) % 36000);
        texts << (i % 4 == 0 ? format::ymd(t) : format::iso(t));
    }
    return texts;
}

QStringList generalTexts() {
    QStringList texts;
    const QDateTime first(QDate(2023, 1, 1), QTime(8, 0));
    for (int i = 0; i < 4000; ++i) {
        const QDateTime t = first.addDays(i % 400).addSecs((i * 397) % 36000);
        const QString iso = format::iso(t);
        switch (i % 3) {
            case 0:
                texts << QString(iso).replace(u'T', u' ');
                break;
            case 1:
                texts << iso + QStringLiteral(".250Z");
                break;
            default:
                texts << iso + QStringLiteral("+03:00");
                break;
        }
    }
    return texts;
}

const QStringList& inputs(int set) {
    static const QStringList stored = storedTexts();
    static const QStringList general = generalTexts();
    return set == 0 ? stored : general;
}

void BM_QtIsoDate(benchmark::State& state) {
    const QStringList& texts = inputs(int(state.range(0)));
    for (auto _ : state)
        for (const QString& s : texts) benchmark::DoNotOptimize(QDateTime::fromString(s, Qt::ISODate));
    state.SetItemsProcessed(state.iterations() * texts.size());
}

void BM_ParseIso(benchmark::State& state) {
    const QStringList& texts = inputs(int(state.range(0)));
    for (auto _ : state)
        for (const QString& s : texts) benchmark::DoNotOptimize(format::parseIso(s));
    state.SetItemsProcessed(state.iterations() * texts.size());
}

BENCHMARK(BM_QtIsoDate)->Arg(0)->Arg(1);
BENCHMARK(BM_ParseIso)->Arg(0)->Arg(1);

// Prints, after the usual table, each candidate's time as a ratio of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        const char* sets[] = {"stored forms", "general forms"};
        for (int set = 0; set < 2; ++set) {
            const auto base = times_.find("BM_QtIsoDate/" + std::to_string(set));
            const auto ours = times_.find("BM_ParseIso/" + std::to_string(set));
            if (base == times_.end() || ours == times_.end() || ours->second <= 0) continue;
            std::printf(
                "parseIso vs QDateTime::fromString(ISODate), %s: time ratio %.3f (%.2fx throughput)\n",
                sets[set], ours->second / base->second, base->second / ours->second);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
