// One insert through ClinicDb (the gate, the worker round trip, the kept statement) against the limit:
// the same insert on a second raw SQLCipher connection with the same key, prepared once, its value
// converted beforehand; each insert is its own transaction on both sides, as an insert outside a
// transaction is.
#include <QDir>
#include <algorithm>
#include <vector>

#include "bench_env.h"
#include "core/env/app_paths.h"
#include "data/db/clinic_db.h"
#include "raw_sqlcipher.h"

namespace {

const QString key(64, u'D');

void BM_InsertVsRawSqlcipher(benchmark::State& state) {
    const QString path = QDir(AppPaths::dataNow()).filePath("bench-insert.db");
    auto db = QCoro::waitFor(ClinicDb::open(path, key));
    QCoro::waitFor(db->exec("CREATE TABLE IF NOT EXISTS B (Id INTEGER PRIMARY KEY, V TEXT)"));
    raw_sqlcipher::Db raw(path, key, raw_sqlcipher::durabilityOf(*db));
    const std::unique_ptr<raw_sqlcipher::Statement> insert = raw.prepare("INSERT INTO B (V) VALUES (?)");
    const raw_sqlcipher::Values value = raw_sqlcipher::convert({QStringLiteral("value")});
    std::vector<double> ratios;
    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const double t = bench_env::seconds(
            [&] { QCoro::waitFor(db->exec("INSERT INTO B (V) VALUES (?)", {QStringLiteral("value")})); });
        state.SetIterationTime(t);
        const double b = bench_env::seconds([&] { insert->run(value); });
        ours += t;
        plain += b;
        ratios.push_back(t / b);
    }
    QCoro::waitFor(db->close());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / plain;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios[ratios.size() * 9 / 10];
    state.counters["raw_us"] = plain / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_InsertVsRawSqlcipher)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
