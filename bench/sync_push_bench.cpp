// Pushing 1,000 queued patient entries through the sync service against 1,000 bare posts of the same
// payloads to the same stand-in, measured in the same run: the difference is the outbox reads, the
// store's acknowledgements and the deletions. The same posts to a fresh stand-in show what first saves
// cost the stand-in more than the repeats of the bare posts.
#include <QList>
#include <algorithm>
#include <vector>

#include "bench_env.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"
#include "sync_bench_env.h"

namespace {

constexpr int entries = 1000;

// Saves the patients on the device, each with its outbox entry, and gives their entries.
QList<PendingOp> queuePatients() {
    for (int i = 0; i < entries; ++i) {
        MedPatient p;
        p.Name = QStringLiteral("Patient %1").arg(i);
        p.Phone = QStringLiteral("0944%1").arg(i, 6, 10, QLatin1Char('0'));
        sync_bench::finish(MedStore::save(p));
    }
    return sync_bench::finish(LocalStore::pending(sync_bench::owner));
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_PushThroughTheService(benchmark::State& state) {
    testing_support::ClinicStandIn standIn;
    sync_bench::signIn(standIn);
    double pushSeconds = 0, bareSeconds = 0, firstSeconds = 0;
    // Each round's push against the posts sent right after it, so that a change of the machine's
    // load between rounds moves both sides.
    std::vector<double> ratios, firstRatios;
    for (auto _ : state) {
        const QList<PendingOp> queued = queuePatients();
        const double push = bench_env::seconds([] {
            const PushCounts counts = sync_bench::finish(SyncService::push(sync_bench::owner));
            if (counts.sent != entries) throw std::runtime_error("not every entry was acknowledged");
        });
        const auto postAll = [&queued] {
            for (const PendingOp& op : queued)
                sync_bench::finish(ApiClient::postRawJson(QStringLiteral("Med/PatientSave"), op.payloadJson));
        };
        const double bare = bench_env::seconds(postAll);
        // The same posts to a stand-in that has not seen them: each is a first save there, as in the
        // push, where the posts above only repeat saves the stand-in already answered.
        double first = 0;
        {
            testing_support::ClinicStandIn fresh;
            sync_bench::useStandIn(fresh, true);
            first = bench_env::seconds(postAll);
            sync_bench::useStandIn(standIn, false);
        }
        pushSeconds += push;
        bareSeconds += bare;
        firstSeconds += first;
        ratios.push_back(push / bare);
        firstRatios.push_back(push / first);
        state.SetIterationTime(push);
    }
    state.counters["push_s"] = pushSeconds / state.iterations();
    state.counters["bare_posts_s"] = bareSeconds / state.iterations();
    state.counters["ratio"] = pushSeconds / bareSeconds;
    state.counters["ratio_p50"] = medianOf(ratios);
    state.counters["bare_first_posts_s"] = firstSeconds / state.iterations();
    state.counters["ratio_to_first_posts"] = pushSeconds / firstSeconds;
    state.counters["ratio_to_first_posts_p50"] = medianOf(firstRatios);
}
BENCHMARK(BM_PushThroughTheService)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
