// MedStore: the saves of patients and visits (row, identity documents and outbox entry in one
// transaction), and the duplicate check of an identity document.
#include "core/env/clock.h"
#include "core/rules/med_id_rules.h"
#include "core/text/format.h"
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

    QCoro::Task<> saving =
        db->transaction([&patient, &now, withCovers, &owner](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> fixing = fixOwnStamp(tx, patient);
            co_await fixing;
            patient.CoversJson = InsCover::jsonOf(patient.Covers);
            PendingOp op = PendingOp::make(owner, QStringLiteral("patient"), patient.Id,
                                           jsontext::dump(patient.payload(withCovers)), patient.Name);
            op.createdAt = now;
            QList<SqlStep> steps{ClinicDb::upsertStmt(QStringLiteral("MedPatient"), patient.toRow().toMap())};
            steps += identSteps(patient);
            // The outbox entry goes with the rows in one round trip to the worker.
            steps += LocalStore::enqueueSteps(op);
            QCoro::Task<> writing = tx.runBatch(steps);
            co_await writing;
            QCoro::Task<> pricing = med_store::_reprice(tx, QStringLiteral("PatientId = ?"), {patient.Id});
            co_await pricing;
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
