// Opening a local database (key derivation, schema check, probe) against a plain SQLCipher open with
// the same key of the same file, measured in the same run.
#include <sqlcipher/sqlite3.h>
#include <QDir>

#include "bench_env.h"
#include "core/env/app_paths.h"
#include "data/db/clinic_db.h"

namespace {

const QString key(64, u'C');

void plainOpen(const QByteArray& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray pragma = "PRAGMA key = '" + key.toLatin1() + "'";
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

void BM_OpenVsPlainOpen(benchmark::State& state) {
    const QString path = QDir(AppPaths::dataNow()).filePath("bench-open.db");
    QCoro::waitFor(QCoro::waitFor(ClinicDb::open(path, key))->close());
    const QByteArray native = path.toUtf8();
    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const double t =
            bench_env::seconds([&] { QCoro::waitFor(QCoro::waitFor(ClinicDb::open(path, key))->close()); });
        state.SetIterationTime(t);
        ours += t;
        plain += bench_env::seconds([&] { plainOpen(native); });
    }
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_OpenVsPlainOpen)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
