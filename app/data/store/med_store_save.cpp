// MedStore: the saves of patients and visits (row, identity documents and outbox entry in one
// transaction), and the duplicate check of an identity document.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/rules/med_id_rules.h"
#include "core/text/format.h"
#include "data/db/sqlite_conn.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/stored_bill.h"

namespace {

// The identity rows of a patient, replaced as a whole in one round trip to the database.
QList<SqlStep> identSteps(const MedPatient& p) {
    QList<SqlStep> steps;
    steps.reserve(p.Idents.size() + 1);
    steps.append({QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"), QVariantList{p.Id}});
    for (const MedPatientIdent& d : p.Idents)
        steps.append(
            {QStringLiteral(
                 "INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES (?, ?, "
                 "?, ?, ?)"),
             QVariantList{d.Id, d.PatientId, d.Country, d.IdType, d.Number}});
    return steps;
}

// The statements of a save: the patient's row, its identity rows and its outbox entry.
QList<SqlStep> patientSaveSteps(const MedPatient& p, const QDateTime& now, bool withCovers,
                                const QString& owner) {
    PendingOp op = PendingOp::make(owner, QStringLiteral("patient"), p.Id,
                                   jsontext::dump(p.payload(withCovers)), p.Name);
    op.createdAt = now;
    QList<SqlStep> steps{{med_store::_patientUpsertSql(), med_store::_patientUpsertValues(p)}};
    steps += identSteps(p);
    steps += LocalStore::enqueueSteps(op);
    return steps;
}

// A save as one job of the worker, for when its transaction needs nothing of this thread: the
// stored row still holds the stamp the copy was edited from (so no acknowledgement has moved it
// since, and the copy keeps its stamp), and the patient has no open bill to re-estimate. Otherwise
// it writes nothing and gives false. Runs on the worker.
bool savedAlone(SqliteConn& c, const QString& id, long long baseStamp, const QList<SqlStep>& steps) {
    const SqlResult stored = c.query(QStringLiteral("SELECT ServerStamp FROM MedPatient WHERE Id = ?"), {id});
    if (!stored.rows.isEmpty() && stored.rows.first().value(0).toLongLong() != baseStamp) return false;
    // The save writes no bill, so the open bills read before its writes are the ones after them.
    for (const QString table : {QStringLiteral("MedVisit"), QStringLiteral("MedAppt")})
        if (!c.query(med_store::_openBillsSql(table, QStringLiteral("PatientId = ?")), {id}).rows.isEmpty())
            return false;
    for (const auto& [sql, args] : steps) c.exec(sql, args.value_or(QVariantList()));
    return true;
}

// A copy edited before this device's own acknowledged save still carries the stamp that save
// replaced; while the stored row holds the stamp that save produced, the copy continues from it.
QCoro::Task<> fixOwnStamp(ClinicTx& tx, MedPatient& p) {
    const auto own = med_store::_ownPatientStamps().constFind(p.Id);
    if (own == med_store::_ownPatientStamps().cend() || !own->earlier.contains(p.ServerStamp)) co_return;
    const long long latest = own->latest;
    QCoro::Task<qint64> counting = tx.scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM MedPatient WHERE Id = ? AND ServerStamp = ?"), {p.Id, latest});
    if (co_await counting > 0) p.ServerStamp = latest;
}

// The same repair as for patients, for a visit copy whose version this device's own acknowledged
// saves have already passed. A version of 0 was never acknowledged and is left alone.
void fixOwnVersion(MedVisit& v, long long storedVersion) {
    const auto own = med_store::_ownVisitSteps().constFind(v.Id);
    if (own == med_store::_ownVisitSteps().cend()) return;
    if (v.Version > 0 && v.Version >= own->firstBase && v.Version < own->version &&
        storedVersion == own->version)
        v.Version = own->version;
}

}  // namespace

const QString& med_store::_patientUpsertSql() {
    static const QString sql =
        ClinicDb::upsertStmt(QStringLiteral("MedPatient"), MedPatient().toRow().toMap()).first;
    return sql;
}

QVariantList med_store::_patientUpsertValues(const MedPatient& patient) {
    // Where each column, by name, comes in the table's order of `values`.
    static const std::vector<qsizetype> byName = [] {
        const QStringList& columns = MedPatient::columns();
        QStringList names = columns;
        std::sort(names.begin(), names.end());
        std::vector<qsizetype> out;
        out.reserve(size_t(names.size()));
        for (const QString& name : std::as_const(names)) out.push_back(columns.indexOf(name));
        return out;
    }();
    const QVariantList values = patient.values();
    QVariantList out;
    out.reserve(values.size());
    for (const qsizetype at : byName) out.append(values[at]);
    return out;
}

QCoro::Task<> MedStore::save(MedPatient& patient) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QDateTime now = Clock::now();
    // A kept Id makes a repeated save after a failure write the same record again.
    if (patient.Id.isEmpty()) {
        patient.Id = newId();
        patient.CreatedAt = now;
    }
    patient.Scope = AppSession::clinicScope();
    patient.UpdatedAt = now;
    patient.SafetyJson = MedPatient::safetyJsonOf(patient.Safety);
    patient.Dirty = true;
    for (MedPatientIdent& d : patient.Idents) {
        if (d.Id.trimmed().isEmpty()) d.Id = newId();
        d.PatientId = patient.Id;
        d.Number = MedIdRules::normalize(d.Number);
    }
    const bool withCovers = insuranceOn() && !AppSession::med().isStaff();
    const QString owner = AppSession::scope();
    patient.CoversJson = InsCover::jsonOf(patient.Covers);

    // Most saves are one round trip to the worker; the rest run as a transaction of this thread.
    auto alone = std::make_shared<bool>(false);
    QCoro::Task<> trying = db->wholeTransaction(
        [steps = patientSaveSteps(patient, now, withCovers, owner), id = patient.Id,
         base = patient.ServerStamp, alone](SqliteConn& c) { *alone = savedAlone(c, id, base, steps); });
    co_await trying;
    if (*alone) co_return;

    QCoro::Task<> saving =
        db->transaction([&patient, &now, withCovers, &owner](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> fixing = fixOwnStamp(tx, patient);
            co_await fixing;
            // The outbox entry goes with the rows in one round trip to the worker.
            const QList<SqlStep> steps = patientSaveSteps(patient, now, withCovers, owner);
            // The re-estimate's reads go to the worker right behind the writes, so the save waits
            // for the worker once for both. A failed write fails the reads and the transaction.
            QCoro::Task<Settled<>> writing = settle(tx.runSteps(steps));
            QCoro::Task<Settled<>> pricing =
                settle(med_store::_reprice(tx, QStringLiteral("PatientId = ?"), {patient.Id}));
            const Settled<> wrote = co_await writing;
            const Settled<> priced = co_await pricing;
            wrote.rethrow();
            priced.rethrow();
        });
    co_await saving;
}

QCoro::Task<> MedStore::saveVisit(MedVisit& visit) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QDateTime now = Clock::now();
    if (visit.Id.isEmpty()) {
        visit.Id = newId();
        visit.CreatedAt = now;
    }
    if (visit.Rx && !visit.Rx->Lines.isEmpty() && visit.Rx->Id.isEmpty()) visit.Rx->Id = newId();
    visit.Scope = AppSession::clinicScope();
    visit.UpdatedAt = now;
    visit.Dirty = true;
    visit.pack();
    const QString owner = AppSession::scope();

    QCoro::Task<> saving = db->transaction([&visit, &now, &owner](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<QList<DbRow>> reading =
            tx.rows(QStringLiteral("SELECT * FROM MedVisit WHERE Id = ?"), {visit.Id});
        const QList<DbRow> stored = co_await reading;
        if (!stored.isEmpty()) {
            keepStoredBill(visit, stored.first());
            fixOwnVersion(visit, rowread::intOrNull(stored.first(), QStringLiteral("Version")).value_or(0));
        }
        PendingOp op =
            PendingOp::make(owner, QStringLiteral("visit"), visit.Id, jsontext::dump(visit.payload()),
                            format::ymd(visit.VisitDate) + u' ' + visit.dxText());
        op.createdAt = now;
        QCoro::Task<> writing =
            writeBillRow(tx, QStringLiteral("MedVisit"), visit.Id, visit.toRow().toMap(), op);
        co_await writing;
    });
    co_await saving;
    // The caller sees the payer that the re-estimate chose.
    QCoro::Task<> paying = med_store::_readPay(visit, visit.Id, QStringLiteral("MedVisit"));
    co_await paying;
}

QCoro::Task<std::optional<MedPatient>> MedStore::findByIdent(QString scope, QString country, int idType,
                                                             QString number, QString exceptId) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> reading = db->rows(
        QStringLiteral(
            "SELECT p.* FROM MedPatient p JOIN MedPatientIdent i ON i.PatientId = p.Id WHERE p.Scope = "
            "? AND i.Country = ? AND i.IdType = ? AND i.Number = ? AND p.Id <> ? LIMIT 1"),
        {scope, country, idType, number, exceptId.isNull() ? QStringLiteral("") : exceptId});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return std::nullopt;
    co_return MedPatient::fromRow(found.first());
}
