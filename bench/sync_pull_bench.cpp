// Pulling 50 pages of 500 patients from the stand-in's change feed against the store's bare merge of
// the same pages (no HTTP), measured in the same run, with the longest stall of the event loop seen
// by a 1 ms timer probe while the pull runs; once on the machine as it is and once with every core
// kept busy by spinning threads of the benchmark's own.
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>
#include <optional>

#include "bench_env.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"
#include "sync_bench_env.h"

namespace {

constexpr int pages = 50;
constexpr int pageSize = 500;

OJson serverPatient(int n) {
    return OJson{
        {"Id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
        {"FileNo", n},
        {"Name", "محمد أحمد الخطيب"},
        {"NameEn", "Mohammad Ahmad Al-Khatib"},
        {"Gender", 1},
        {"Phone", "09441" + std::to_string(100000 + n)},
        {"Country", "SY"},
        {"City", "دمشق"},
        {"RegistryState", 1},
        {"Idents",
         OJson::array({{{"Country", "SY"}, {"IdType", 1}, {"Number", std::to_string(5000000 + n)}}})}};
}

// Watches the event loop: the longest gap between two runs of a 1 ms timer.
class StallProbe {
  public:
    StallProbe() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    qint64 longestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

void BM_PullFiftyPages(benchmark::State& state) {
    std::optional<bench_env::Spinners> busy;
    if (state.range(0) != 0) busy.emplace();
    testing_support::ClinicStandIn standIn;
    sync_bench::signIn(standIn);
    standIn.records().setPageSize(pageSize);
    QList<QList<OJson>> fed;
    for (int p = 0; p < pages; ++p) {
        QList<OJson> page;
        for (int i = 0; i < pageSize; ++i) {
            const OJson row = serverPatient(p * pageSize + i);
            standIn.records().put(sync_bench::slug, testing_support::Family::Patients, row);
            page.push_back(row);
        }
        fed.push_back(page);
    }
    double pullSeconds = 0, mergeSeconds = 0;
    qint64 stallMs = 0;
    for (auto _ : state) {
        sync_bench::finish(LocalStore::setJson(SyncService::cursorKey(sync_bench::slug), OJson::object()));
        sync_bench::finish(MedStore::resetForFullPull(sync_bench::slug));
        StallProbe probe;
        pullSeconds += bench_env::seconds([] {
            const PullCounts counts = sync_bench::finish(SyncService::pullCore(sync_bench::owner));
            if (counts.patients != pages * pageSize) throw std::runtime_error("the pull missed rows");
        });
        stallMs = std::max(stallMs, probe.longestMs());
        sync_bench::finish(MedStore::resetForFullPull(sync_bench::slug));
        mergeSeconds += bench_env::seconds([&fed] {
            for (const QList<OJson>& page : fed)
                sync_bench::finish(MedStore::applyServer(sync_bench::slug, page));
        });
        state.SetIterationTime(pullSeconds);
    }
    state.counters["pull_s"] = pullSeconds / state.iterations();
    state.counters["bare_merge_s"] = mergeSeconds / state.iterations();
    state.counters["ratio"] = pullSeconds / mergeSeconds;
    state.counters["longest_stall_ms"] = static_cast<double>(stallMs);
    state.counters["stall_under_50ms"] = stallMs < 50 ? 1 : 0;
    state.counters["load1"] = bench_env::loadAverage();
}
BENCHMARK(BM_PullFiftyPages)
    ->ArgName("cores_busy")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
