// A patient save through the store (row, two identity rows, outbox entry, re-estimate, one
// transaction on the worker) against the same rows written by a bare sqlite3 transaction on a
// second connection to the same file, measured in the same run.
#include <sqlcipher/sqlite3.h>

#include <QUuid>
#include <stdexcept>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"

namespace {

const QString owner = QStringLiteral("clinic-a:omar");

MedPatient patient(int n) {
    MedPatient p;
    p.Name = QString::fromUtf8("محمد أحمد الخطيب");
    p.NameEn = QStringLiteral("Mohammad Ahmad Al-Khatib");
    p.FatherName = QString::fromUtf8("أحمد");
    p.Phone = QStringLiteral("09441%1").arg(n, 5, 10, QLatin1Char('0'));
    p.Gender = 1;
    p.City = QString::fromUtf8("دمشق");
    p.Safety = {MedSafetyItem{1, QString::fromUtf8("بنسلين"), QString()}};
    MedPatientIdent national;
    national.Country = QStringLiteral("SY");
    national.IdType = 1;
    national.Number = QStringLiteral("010203%1").arg(n, 5, 10, QLatin1Char('0'));
    MedPatientIdent passport = national;
    passport.IdType = 2;
    passport.Number = QStringLiteral("N%1").arg(n, 7, 10, QLatin1Char('0'));
    p.Idents = {national, passport};
    return p;
}

// A second connection with the store's own key, and statements run the plain way.
class Bare {
  public:
    Bare(const QString& path, const QString& key) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        exec("PRAGMA key = '" + key.toLatin1() + "'");
        exec("SELECT count(*) FROM sqlite_master");  // pays the key derivation before timing
    }
    ~Bare() { sqlite3_close_v2(db_); }

    void exec(const QByteArray& sql) {
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void run(const QString& sql, const QVariantList& args) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& v = args[i];
            if (v.isNull() && v.typeId() != QMetaType::QString) {
                sqlite3_bind_null(stmt, i + 1);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                       v.typeId() == QMetaType::Bool) {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            } else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }

  private:
    sqlite3* db_ = nullptr;
};

// The rows a save writes, prepared beforehand as the store would have them.
struct Prepared {
    QVariantList patientArgs;
    QString patientSql;
    QString id;
    QList<QVariantList> idents;
    QString payload;
};

Prepared prepared(int n) {
    MedPatient p = patient(n);
    p.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    p.Scope = QStringLiteral("clinic-a");
    p.SafetyJson = MedPatient::safetyJsonOf(p.Safety);
    p.Dirty = true;
    Prepared out;
    std::tie(out.patientSql, out.patientArgs) = ClinicDb::upsertStmt("MedPatient", p.toRow().toMap());
    out.id = p.Id;
    for (MedPatientIdent& d : p.Idents) {
        d.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        out.idents.append({d.Id, p.Id, d.Country, d.IdType, d.Number});
    }
    out.payload = jsontext::dump(p.payload(false));
    return out;
}

void BM_SavePatientVsBareInserts(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    Bare bare(db->path(), QCoro::waitFor(Secrets::getOrCreateKey(QStringLiteral("db-key"))));

    double ours = 0;
    double plain = 0;
    int n = 0;
    for (auto _ : state) {
        MedPatient p = patient(++n);
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::save(p)); });
        state.SetIterationTime(t);
        ours += t;

        const Prepared r = prepared(++n);
        plain += bench_env::seconds([&] {
            bare.exec("BEGIN IMMEDIATE");
            bare.run(r.patientSql, r.patientArgs);
            bare.run(QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"), {r.id});
            for (const QVariantList& args : r.idents)
                bare.run(
                    QStringLiteral("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    args);
            bare.run(QStringLiteral("DELETE FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ?"),
                     {owner, QStringLiteral("patient"), r.id});
            bare.run(
                QStringLiteral("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, "
                               "Attempts, LastError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {owner, QStringLiteral("patient"), r.id, r.payload, QString::fromUtf8("محمد أحمد الخطيب"),
                 QStringLiteral("2026-03-05T10:00:00"), 0, QVariant()});
            bare.exec("COMMIT");
        });
    }
    QCoro::waitFor(LocalStore::close());
    state.counters["ratio"] = ours / plain;
    state.counters["bare_us"] = plain / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_SavePatientVsBareInserts)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
