// Merging one page of 500 server patients (one identity document and one safety item each) through
// the store (key case, conversion, dirty lookup, one batch, re-estimate reads, one transaction on the
// worker) against the limit: the same statements on a second raw SQLCipher connection with the same
// key, prepared once, with values converted beforehand, in one transaction. Both sides replace rows
// that exist, as a repeated page does; in the second case every identity document of the page has
// changed since the last merge.
#include <QUuid>
#include <algorithm>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/store/med_store.h"
#include "raw_sqlcipher.h"

namespace {

const QString owner = QStringLiteral("clinic-a:omar");
const QString slug = QStringLiteral("clinic-a");
constexpr int pageSize = 500;

// One patient as the change feed sends it.
OJson serverPatient(int n) {
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string num = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')).toStdString();
    OJson p = OJson::object();
    p["id"] = id;
    p["fileNo"] = n;
    p["name"] = "محمد أحمد الخطيب";
    p["nameEn"] = "Mohammad Ahmad Al-Khatib";
    p["fatherName"] = "أحمد";
    p["motherName"] = "سعاد";
    p["gender"] = 1;
    p["birthDate"] = "1984-06-12T00:00:00";
    p["phone"] = "09441" + num;
    p["phone2"] = "";
    p["country"] = "SY";
    p["city"] = "دمشق";
    p["region"] = "";
    p["address"] = "";
    p["bloodType"] = "A+";
    p["guardianId"] = nullptr;
    p["guardianRelation"] = "";
    p["isDeceased"] = false;
    p["notes"] = "";
    p["registryState"] = 1;
    p["createdAt"] = "2026-01-10T09:30:00";
    p["updatedAt"] = "2026-02-01T11:00:00";
    p["serverStamp"] = 1000 + n;
    p["idents"] = OJson::array({{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                 {"country", "SY"},
                                 {"idType", 1},
                                 {"number", "010203" + num}}});
    p["safety"] = OJson::array({{{"kind", 1}, {"text", "بنسلين"}, {"code", "Z88.0"}}});
    p["covers"] = OJson::array();
    return p;
}

QString marks(qsizetype n) {
    QStringList out;
    out.fill(QStringLiteral("?"), n);
    return out.join(u',');
}

// The open-bill reads of the re-estimate for a slice of patient ids, as the store sends them.
QString openBills(const QString& table, const QString& at, qsizetype n) {
    return QStringLiteral("SELECT Id, PatientId, ") + at +
           QStringLiteral(" AS At, ChargesJson, PayCover, PayManual, PayEst FROM ") + table +
           QStringLiteral(
               " WHERE BillIid <= 0 AND BillQueued = 0 AND (ChargesJson <> '[]' OR PayEst <> -1 OR "
               "PayCover <> '') AND (PatientId IN (") +
           marks(n) + QStringLiteral(")) ORDER BY rowid");
}

// The page's statements on the raw connection, each prepared once, with converted values.
struct RawPage {
    std::vector<std::unique_ptr<raw_sqlcipher::Statement>> kept;
    std::vector<raw_sqlcipher::Step> steps;

    raw_sqlcipher::Statement* prepare(raw_sqlcipher::Db& db, const QString& sql) {
        kept.push_back(db.prepare(sql));
        return kept.back().get();
    }
};

RawPage rawPage(raw_sqlcipher::Db& db, const QList<OJson>& page) {
    RawPage out;
    QList<MedPatient> patients;
    QVariantList ids;
    for (const OJson& o : page) {
        MedPatient p = MedStore::patientFromServer(o);
        p.Scope = slug;
        ids.append(p.Id);
        patients.append(p);
    }
    using raw_sqlcipher::convert;
    out.steps.push_back(
        {out.prepare(db, QStringLiteral("SELECT Id FROM MedPatient WHERE Dirty = 1 AND Id IN (") +
                             marks(ids.size()) + u')'),
         convert(ids)});
    const auto [upsertSql, firstValues] =
        ClinicDb::upsertStmt("MedPatient", patients.first().toRow().toMap());
    raw_sqlcipher::Statement* upsert = out.prepare(db, upsertSql);
    raw_sqlcipher::Statement* dropIdents =
        out.prepare(db, QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"));
    raw_sqlcipher::Statement* addIdent = out.prepare(
        db, QStringLiteral("INSERT OR REPLACE INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                           "VALUES (?, ?, ?, ?, ?)"));
    for (const MedPatient& p : patients) {
        out.steps.push_back({upsert, convert(p.toRow().toMap().values())});
        out.steps.push_back({dropIdents, convert({p.Id})});
        for (const MedPatientIdent& d : p.Idents)
            out.steps.push_back({addIdent, convert({d.Id, d.PatientId, d.Country, d.IdType, d.Number})});
    }
    for (qsizetype at = 0; at < ids.size(); at += 400) {
        const QVariantList slice = ids.mid(at, 400);
        out.steps.push_back(
            {out.prepare(db, openBills("MedVisit", "VisitDate", slice.size())), convert(slice)});
        out.steps.push_back({out.prepare(db, openBills("MedAppt", "StartAt", slice.size())), convert(slice)});
    }
    return out;
}

void BM_MergePatientPageVsRawSqlcipher(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    raw_sqlcipher::Db raw(db->path(), QCoro::waitFor(Secrets::getOrCreateKey(QStringLiteral("db-key"))));

    QList<OJson> page;
    for (int n = 1; n <= pageSize; ++n) page.append(serverPatient(n));
    const QString counting = QStringLiteral("SELECT COUNT(*) FROM MedPatient");
    const qint64 before = QCoro::waitFor(db->scalarInt(counting));
    QCoro::waitFor(MedStore::applyServer(slug, page));
    if (QCoro::waitFor(db->scalarInt(counting)) - before != pageSize) {
        state.SkipWithError("the merge did not write the page");
        return;
    }
    const RawPage bare = rawPage(raw, page);

    std::vector<double> ratios;
    double ours = 0;
    double plain = 0;
    const bool newDocuments = state.range(0) == 1;
    int round = 0;
    for (auto _ : state) {
        // A page whose every identity document changed: both sides delete and insert them all.
        if (newDocuments)
            for (OJson& o : page) o["idents"][0]["number"] = "R" + std::to_string(++round);
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::applyServer(slug, page)); });
        state.SetIterationTime(t);
        const double b = bench_env::seconds([&] { raw_sqlcipher::runInTransaction(raw, bare.steps); });
        ours += t;
        plain += b;
        ratios.push_back(t / b);
    }
    QCoro::waitFor(LocalStore::close());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / plain;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios[ratios.size() * 9 / 10];
    state.counters["raw_ms"] = plain / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_MergePatientPageVsRawSqlcipher)
    ->ArgName("new_documents")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
