#pragma once
// The records store's own workings, shared by its files and its tests and included by nothing else:
// the own-change maps, the loaded search index, the cached dues, the money keys and the pricing
// inside a caller's transaction.
#include <QHash>
#include <QSet>
#include <QString>

#include "data/store/med_store.h"

class PatientIndex;

namespace med_store {

// This process's own acknowledged writes, by record id (never persisted, never cleared).
struct OwnStamps {
    QSet<long long> earlier;  // base stamps that acknowledged saves replaced
    long long latest = 0;     // the stamp the latest acknowledgement produced
};
struct OwnSteps {
    long long firstBase = 0;  // the version the first of a chain of acknowledged saves started from
    long long version = 0;    // the version the latest acknowledgement produced
};
QHash<QString, OwnStamps>& _ownPatientStamps();
QHash<QString, OwnSteps>& _ownVisitSteps();

QCoro::Task<> _findLoad(std::shared_ptr<ClinicDb> db, QString scope);
QList<MedPatient> _filter(const QString& text, int max);
QCoro::Task<> _attachIdents(std::shared_ptr<ClinicDb> db, QList<MedPatient>& patients);
// The loaded index itself (null before the first load): a change to a few patients updates it in
// place, so it stays the same object until a new build replaces it.
const PatientIndex* _findIndex();
// Copies PayCover, PayManual and PayEst of the stored row into the record; nothing when no row.
QCoro::Task<> _readPay(InsBill& record, QString id, QString table);
// The start of the scope's money key on the open database ("serial|owner|scope|"), whatever
// MoneyVer is; empty when no database is open. For the readers that answer without waiting.
QString _moneyKeyHead(const QString& scope);
// Every patient row has the same columns, so one statement text serves every write of one; its
// values are the columns ordered by name, as a row's map lists them.
const QString& _patientUpsertSql();
QVariantList _patientUpsertValues(const MedPatient& patient);
// Inside the caller's transaction: re-estimates the payer of the open bills matching the condition.
QCoro::Task<> _reprice(ClinicTx& tx, QString condition, QVariantList args);
// The read of the table's ("MedVisit" or "MedAppt") open bills matching the condition that a
// re-estimate prices.
QString _openBillsSql(const QString& table, const QString& condition);
// The same for the rows whose column is one of the ids, 400 ids per pass.
QCoro::Task<> _repriceIn(ClinicTx& tx, QString column, QStringList ids);
double _chargesTotal(const QString& chargesJson);
// The SQL of a money expression rounded to cents the way `InsBill::roundCents` rounds (halves away
// from zero), for sums kept in a column.
QString _centsSql(const QString& expression);
// Connection serial | owner | scope | MoneyVer.
QCoro::Task<QString> _moneyKey(QString scope);
QCoro::Task<> _queueBill(MedVisit& visit, QString dateText, QString approval);
QCoro::Task<> _queueBill(MedAppt& ticket, QString dateText, QString approval);
// Patient id → owed amount, as of the last computation of dues.
const QHash<QString, double>& _owedMap();
// The due of one visit or ticket row; the memo keeps charges totals by charges text.
double _dueOf(const DbRow& row, QHash<QString, double>& memo);

// The settings fingerprint the open bills were last repriced under (none before the first pass).
std::optional<QString>& _lastFingerprint();

// The patient's visits of the clinic that are not cancelled, read on the connection (the worker's
// job); 0 for an empty patient id.
int _liveVisitsOn(SqliteConn& c, const QString& scope, const QString& patientId);

// Forgets what the store remembers in memory between calls: the own-change maps and the last
// pricing fingerprint.
void clearMemory();

}  // namespace med_store
