// A patient save through the store (row, two identity rows, outbox entry, re-estimate reads, one
// transaction on the worker) against the limit: the same statements on a second raw SQLCipher
// connection with the same key, prepared once, with values converted beforehand, in one transaction.
#include <QUuid>
#include <algorithm>
#include <vector>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "raw_sqlcipher.h"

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

QString openBills(const QString& table, const QString& at) {
    return QStringLiteral("SELECT Id, PatientId, ") + at +
           QStringLiteral(" AS At, ChargesJson, PayCover, PayManual, PayEst FROM ") + table +
           QStringLiteral(
               " WHERE BillIid <= 0 AND BillQueued = 0 AND (ChargesJson <> '[]' OR PayEst <> -1 OR "
               "PayCover <> '') AND (PatientId = ?) ORDER BY rowid");
}

// The statements of a save on the raw connection, prepared once.
struct RawSave {
    explicit RawSave(raw_sqlcipher::Db& db, const QString& upsertSql)
        : upsert(db.prepare(upsertSql)),
          dropIdents(db.prepare(QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"))),
          addIdent(db.prepare(QStringLiteral(
              "INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES (?, "
              "?, ?, ?, ?)"))),
          dropOp(db.prepare(
              QStringLiteral("DELETE FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ?"))),
          addOp(db.prepare(
              QStringLiteral("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, "
                             "Attempts, LastError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))),
          visits(db.prepare(openBills("MedVisit", "VisitDate"))),
          tickets(db.prepare(openBills("MedAppt", "StartAt"))) {}
    std::unique_ptr<raw_sqlcipher::Statement> upsert, dropIdents, addIdent, dropOp, addOp, visits, tickets;
};

// The steps of one save, with the values the store would write, converted beforehand.
std::vector<raw_sqlcipher::Step> rawSteps(RawSave& s, int n) {
    using raw_sqlcipher::convert;
    MedPatient p = patient(n);
    p.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    p.Scope = QStringLiteral("clinic-a");
    p.SafetyJson = MedPatient::safetyJsonOf(p.Safety);
    p.Dirty = true;
    std::vector<raw_sqlcipher::Step> steps;
    steps.push_back({s.upsert.get(), convert(p.toRow().toMap().values())});
    steps.push_back({s.dropIdents.get(), convert({p.Id})});
    for (MedPatientIdent& d : p.Idents) {
        d.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        steps.push_back({s.addIdent.get(), convert({d.Id, p.Id, d.Country, d.IdType, d.Number})});
    }
    steps.push_back({s.dropOp.get(), convert({owner, QStringLiteral("patient"), p.Id})});
    steps.push_back(
        {s.addOp.get(), convert({owner, QStringLiteral("patient"), p.Id, jsontext::dump(p.payload(false)),
                                 p.Name, QStringLiteral("2026-03-05T10:00:00"), 0, QVariant()})});
    steps.push_back({s.visits.get(), convert({p.Id})});
    steps.push_back({s.tickets.get(), convert({p.Id})});
    return steps;
}

void BM_SavePatientVsRawSqlcipher(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    raw_sqlcipher::Db raw(db->path(), QCoro::waitFor(Secrets::getOrCreateKey(QStringLiteral("db-key"))));
    MedPatient first = patient(0);
    QCoro::waitFor(MedStore::save(first));
    RawSave statements(raw, ClinicDb::upsertStmt(QStringLiteral("MedPatient"), first.toRow().toMap()).first);

    std::vector<double> ratios;
    double ours = 0;
    double plain = 0;
    int n = 0;
    for (auto _ : state) {
        MedPatient p = patient(++n);
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::save(p)); });
        state.SetIterationTime(t);
        const std::vector<raw_sqlcipher::Step> steps = rawSteps(statements, ++n);
        const double b = bench_env::seconds([&] { raw_sqlcipher::runInTransaction(raw, steps); });
        ours += t;
        plain += b;
        ratios.push_back(t / b);
    }
    QCoro::waitFor(LocalStore::close());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / plain;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios[ratios.size() * 9 / 10];
    state.counters["raw_us"] = plain / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_SavePatientVsRawSqlcipher)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
