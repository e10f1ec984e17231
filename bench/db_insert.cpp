// One insert through ClinicDb (worker round trip) against a direct sqlite3 insert on the same file,
// measured in the same run.
#include <sqlcipher/sqlite3.h>
#include <QDir>

#include "bench_env.h"
#include "core/env/app_paths.h"
#include "data/db/clinic_db.h"

namespace {

const QString key(64, u'D');

void BM_InsertVsDirectInsert(benchmark::State& state) {
    const QString path = QDir(AppPaths::dataNow()).filePath("bench-insert.db");
    auto db = QCoro::waitFor(ClinicDb::open(path, key));
    QCoro::waitFor(db->exec("CREATE TABLE IF NOT EXISTS B (Id INTEGER PRIMARY KEY, V TEXT)"));
    sqlite3* direct = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &direct, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray pragma = "PRAGMA key = '" + key.toLatin1() + "'";
    sqlite3_exec(direct, pragma.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(direct, "INSERT INTO B (V) VALUES (?)", -1, &insert, nullptr);
    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const double t = bench_env::seconds(
            [&] { QCoro::waitFor(db->exec("INSERT INTO B (V) VALUES (?)", {QStringLiteral("value")})); });
        state.SetIterationTime(t);
        ours += t;
        plain += bench_env::seconds([&] {
            sqlite3_bind_text(insert, 1, "value", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
    }
    sqlite3_finalize(insert);
    sqlite3_close_v2(direct);
    QCoro::waitFor(db->close());
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_InsertVsDirectInsert)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
