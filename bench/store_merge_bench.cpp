// Merging one page of 500 server patients (one identity document and one safety item each) through
// the store (key case, conversion, dirty lookup, one batch, re-estimate, one transaction) against the
// same statements run as one bare batch on the same encrypted database, measured in the same run.
#include <QUuid>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"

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

// The statements the merge writes for the page, built beforehand.
QList<SqlStep> bareSteps(const QList<OJson>& page) {
    QList<SqlStep> steps;
    for (const OJson& o : page) {
        MedPatient p = MedStore::patientFromServer(o);
        p.Scope = slug;
        steps.append(ClinicDb::upsertStmt(QStringLiteral("MedPatient"), p.toRow().toMap()));
        steps.append({QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"), QVariantList{p.Id}});
        for (const MedPatientIdent& d : p.Idents)
            steps.append(
                {QStringLiteral("INSERT OR REPLACE INTO MedPatientIdent (Id, PatientId, Country, IdType, "
                                "Number) VALUES (?, ?, ?, ?, ?)"),
                 QVariantList{d.Id, d.PatientId, d.Country, d.IdType, d.Number}});
    }
    return steps;
}

void BM_MergePatientPageVsBareBatch(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());

    QList<OJson> page;
    for (int n = 1; n <= pageSize; ++n) page.append(serverPatient(n));
    const QList<SqlStep> steps = bareSteps(page);
    // Both sides replace rows that exist, as a repeated page does.
    QCoro::waitFor(db->runBatch(steps));
    QCoro::waitFor(MedStore::applyServer(slug, page));
    if (QCoro::waitFor(db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM MedPatient"))) != pageSize) {
        state.SkipWithError("the merge did not write the page");
        return;
    }

    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::applyServer(slug, page)); });
        state.SetIterationTime(t);
        ours += t;
        plain += bench_env::seconds([&] { QCoro::waitFor(db->runBatch(steps)); });
    }
    QCoro::waitFor(LocalStore::close());
    state.counters["ratio"] = ours / plain;
    state.counters["bare_ms"] = plain / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_MergePatientPageVsBareBatch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
