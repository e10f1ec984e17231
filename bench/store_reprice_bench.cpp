// Repricing 10,000 open visits of 2,000 insured patients: a pass that rewrites every row and a pass
// that finds nothing to change, each against a bare read of the same rows in the same run; the
// writing pass also against that read plus a plain batch of the same number of updates.
#include <QCoro/QCoroTask>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"

namespace {

// Both the number of seeded visits and the number the writing pass is checked against: MoneyVer
// must rise by exactly this much. Since openWithBills() spreads visits by v % kPatients, each
// patient gets 5 of them; p0, for example, has v0, v2000, v4000, v6000 and v8000.
constexpr int kVisits = 10000;
constexpr int kPatients = 2000;
const QString kSlug = QStringLiteral("bench-clinic");

// The ids here have to agree with the rows made in openWithBills(): the seeded charges use
// services 1 to 5, and the seeded covers name the company c1. Change both sides together.
MedEssentials essentials() {
    MedEssentials med;
    med.insOn = true;
    med.serverBuild = 15;
    med.billRule = BillRule{5, false};
    InsCompany c;
    c.id = QStringLiteral("c1");
    c.sharePct = 20;
    c.discPct = 10;
    c.rules = {InsRule{2, 35.0, false, true}, InsRule{3, std::nullopt, true, false}};
    med.insCompanies = {c};
    for (long long id = 1; id <= 5; ++id)
        med.services.append(MedServiceItem(id, QStringLiteral("S"), QStringLiteral("S"), 10.0 * id,
                                           static_cast<int>(id % 3)));
    return med;
}

// Scope and essentials are set first, because useOwner() is given the session's scope and db() is
// asked for after it. The rows carry the plain slug as their Scope, without the ":bench" of the
// session scope, and bareRead() filters by that plain slug.
std::shared_ptr<ClinicDb> openWithBills() {
    AppSession::setScope(kSlug + QStringLiteral(":bench"));
    AppSession::setMed(essentials());
    QCoro::waitFor(LocalStore::useOwner(AppSession::scope()));
    std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    QList<SqlStep> inserts;
    for (int p = 0; p < kPatients; ++p) {
        MedPatient patient;
        patient.Id = QStringLiteral("p%1").arg(p);
        patient.Scope = kSlug;
        patient.Name = QStringLiteral("Patient");
        InsCover cover;
        // The cover id follows the patient's number, which lets plainWrites() rebuild it as k plus
        // v % kPatients.
        cover.id = QStringLiteral("k%1").arg(p);
        cover.compId = QStringLiteral("c1");
        patient.CoversJson = InsCover::jsonOf({cover});
        const auto [sql, args] = ClinicDb::upsertStmt(QStringLiteral("MedPatient"), patient.toRow().toMap());
        inserts.append({sql, args});
    }
    for (int v = 0; v < kVisits; ++v) {
        MedVisit visit;
        visit.Id = QStringLiteral("v%1").arg(v);
        visit.Scope = kSlug;
        visit.PatientId = QStringLiteral("p%1").arg(v % kPatients);
        // The day stays within 1 to 28: v27 falls on 28 March and v28 on 1 March again.
        visit.VisitDate = QDateTime(QDate(2026, 3, 1 + v % 28), QTime(10, 0));
        MedCharge exam;
        // For v = 7 this is service 3 at price 27, next to two of service 2 at 15 each. For v = 1
        // both charges name service 2.
        exam.SrvId = 1 + v % 5;
        exam.Price = 20 + v % 50;
        MedCharge extra;
        extra.SrvId = 2;
        extra.Qty = 2;
        extra.Price = 15;
        visit.Charges = {exam, extra};
        // The table holds the charges as text in ChargesJson, so the list is packed after it is
        // filled and before toRow() makes the row.
        visit.pack();
        const auto [sql, args] = ClinicDb::upsertStmt(QStringLiteral("MedVisit"), visit.toRow().toMap());
        inserts.append({sql, args});
    }
    QCoro::waitFor(db->runBatch(inserts));
    return db;
}

// What the pass reads, without pricing or writing anything.
double bareRead(ClinicDb& db) {
    return bench_env::seconds([&] {
        const QList<DbRow> found = QCoro::waitFor(
            db.rows(QStringLiteral("SELECT Id, PatientId, VisitDate AS At, ChargesJson, PayCover, PayManual, "
                                   "PayEst FROM MedVisit WHERE Scope = ? ORDER BY rowid"),
                    {kSlug}));
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(found.size());
    });
}

// Updates of the same 10,000 rows with values of the same kinds, as one batch in a transaction.
double plainWrites(ClinicDb& db) {
    // The statements are built before the clock starts, so the measured time is that of the
    // transaction alone.
    QList<SqlStep> updates;
    updates.reserve(kVisits);
    for (int v = 0; v < kVisits; ++v)
        updates.append(
            {QStringLiteral("UPDATE MedVisit SET PayCover = ?, PayManual = ?, PayEst = ? WHERE Id = ?"),
             QVariantList{QStringLiteral("k%1").arg(v % kPatients), 0, 18.9 + v % 50,
                          QStringLiteral("v%1").arg(v)}});
    return bench_env::seconds([&] {
        QCoro::waitFor(db.transaction([&](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> w = tx.runBatch(updates);
            co_await w;
        }));
    });
}

void BM_RepriceWritingEveryRowVsBareRead(benchmark::State& state) {
    const std::shared_ptr<ClinicDb> open = openWithBills();
    ClinicDb& db = *open;
    double ours = 0;
    double plain = 0;
    double writes = 0;
    for (auto _ : state) {
        // The order matters. The plain batch leaves prices in the rows, the reset after it puts -1
        // into PayEst so that the pass has something to write in each row, and MoneyVer is read
        // after the reset so that neither of these counts as the pass's work.
        writes += plainWrites(db);
        QCoro::waitFor(
            db.exec(QStringLiteral("UPDATE MedVisit SET PayCover = '', PayManual = 0, PayEst = -1")));
        const qint64 before = QCoro::waitFor(db.scalarInt(QStringLiteral("SELECT V FROM MoneyVer")));
        const double t = bench_env::seconds([] { QCoro::waitFor(MedStore::repriceAll()); });
        const qint64 after = QCoro::waitFor(db.scalarInt(QStringLiteral("SELECT V FROM MoneyVer")));
        if (after - before != kVisits) {
            state.SkipWithError("the pass did not write every row");
            break;
        }
        state.SetIterationTime(t);
        ours += t;
        plain += bareRead(db);
    }
    state.counters["ratio"] = ours / plain;
    // With 300 ms for the pass, 100 ms for the read and 100 ms for the batch, ratio is 3 and this
    // one is 1.5.
    state.counters["ratio_to_read_and_writes"] = ours / (plain + writes);
    QCoro::waitFor(LocalStore::close());
}
BENCHMARK(BM_RepriceWritingEveryRowVsBareRead)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RepriceUnchangedVsBareRead(benchmark::State& state) {
    const std::shared_ptr<ClinicDb> open = openWithBills();
    ClinicDb& db = *open;
    // An untimed pass brings the seeded rows to their final prices. Without it the first timed
    // pass would find rows to write and fail the check below.
    QCoro::waitFor(MedStore::repriceAll());
    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const qint64 before = QCoro::waitFor(db.scalarInt(QStringLiteral("SELECT V FROM MoneyVer")));
        const double t = bench_env::seconds([] { QCoro::waitFor(MedStore::repriceAll()); });
        const qint64 after = QCoro::waitFor(db.scalarInt(QStringLiteral("SELECT V FROM MoneyVer")));
        if (after != before) {
            state.SkipWithError("an unchanged pass wrote rows");
            break;
        }
        state.SetIterationTime(t);
        ours += t;
        plain += bareRead(db);
    }
    state.counters["ratio"] = ours / plain;
    QCoro::waitFor(LocalStore::close());
}
BENCHMARK(BM_RepriceUnchangedVsBareRead)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
