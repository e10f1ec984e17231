/*
 * Counts the diagnoses and prescription lines of recent visits and keeps the most used. diagnoses
 * and drugs take the same path: build the key, return the kept list if its key is equal, else
 * fetch the rows with _rows, count them in a Tally and keep the result. Each kind keeps a single
 * list, so asking for another doctor replaces it. diagnosesNow and drugsNow look only at that kept
 * list and may return one that _key would no longer match.
 */
#include "data/store/frequent.h"

#include <stdexcept>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/tally.h"

namespace {

template <class T>
struct Kept {
    // Set together with the list, which is null until the first answer.
    QString key;
    std::shared_ptr<const QList<T>> list;
};

Kept<MedDx>& keptDx() {
    static Kept<MedDx> k;
    return k;
}

Kept<MedRxLine>& keptRx() {
    static Kept<MedRxLine> k;
    return k;
}

// Shared by _key and keptNow, which must agree on it. The day in it ends a kept list's use at
// midnight.
QString keyTail(const QString& doctor) {
    return u'|' + doctor + u'|' + format::ymd(format::today());
}

// Compares only the start and end of the key and ignores what lies between, so a list counted
// before the latest change is still returned.
template <class T>
std::shared_ptr<const QList<T>> keptNow(const Kept<T>& kept, const QString& scope, const QString& doctor) {
    const QString head = med_store::_moneyKeyHead(scope);
    if (head.isEmpty() || !kept.list) return nullptr;
    if (!kept.key.startsWith(head) || !kept.key.endsWith(keyTail(doctor))) return nullptr;
    return kept.list;
}

// The column name goes into the SQL text.
const QString& visitColumn(const QString& column) {
    // A column name cannot be bound as a parameter, so only these two names may reach the
    // statement.
    if (column != QLatin1String("DxJson") && column != QLatin1String("RxJson"))
        throw std::invalid_argument("no such list column " + column.toStdString());
    return column;
}

// The diagnoses of one visit until the first damaged entry.
void countDiagnoses(const QString& text, Tally<MedDx>& tally) {
    const auto value = jsontext::parse(text);
    if (!value || !value->is_array()) return;
    for (const OJson& e : *value) {
        // Ends this visit's count; the entries already added stay counted.
        if (!e.is_object()) return;
        MedDx dx;
        try {
            dx = MedDx::fromJson(e);
        } catch (const std::exception&) {
            return;
        }
        if (dx.Code.isEmpty() && dx.Text.trimmed().isEmpty()) continue;
        // The mark belongs to the visit the entry came from, not to the choice offered for another
        // one.
        dx.IsPrimary = false;
        // The prefixes keep codes and free texts apart: code "j06" counts as "c:J06", text " Cough
        // " as "t:cough". When there is a code, the wording beside it does not split the count.
        const QString key = dx.Code.isEmpty() ? QStringLiteral("t:") + dx.Text.trimmed().toLower()
                                              : QStringLiteral("c:") + dx.Code.toUpper();
        tally.add(key, dx);
    }
}

// MedRx::fromJson reads the prescription as a whole, so when it throws none of the visit's lines
// count, unlike the diagnoses, which are read one by one.
void countDrugs(const QString& text, Tally<MedRxLine>& tally) {
    const auto value = jsontext::parse(text);
    if (!value || !value->is_object()) return;
    MedRx rx;
    try {
        rx = MedRx::fromJson(*value);
    } catch (const std::exception&) {
        return;
    }
    for (const MedRxLine& line : rx.Lines) {
        const QString drug = line.Drug.trimmed();
        if (drug.isEmpty()) continue;
        // The same drug in two strengths makes two choices; lines that differ in anything else are
        // counted together.
        tally.add(drug.toLower() + u'|' + line.Strength.trimmed().toLower(), line);
    }
}

}  // namespace

QCoro::Task<QString> Frequent::_key(QString scope, QString doctor) {
    QCoro::Task<QString> keying = med_store::_moneyKey(scope);
    co_return co_await keying + keyTail(doctor);
}

// Visits without a doctor count for every doctor. Empty columns are filtered out in the SQL so
// that they do not use up the 400 rows.
QCoro::Task<QList<DbRow>> Frequent::_rows(QString scope, QString doctor, QString column) {
    const QString c = visitColumn(column);
    QString sql = QStringLiteral("SELECT ") + c +
                  QStringLiteral(" FROM MedVisit WHERE Scope = ? AND Status <> 2 AND ") + c +
                  QStringLiteral(" <> '' AND ") + c + QStringLiteral(" <> '[]' AND VisitDate >= ?");
    QVariantList args{scope, format::iso(format::addDays(Clock::now(), -90))};
    if (!doctor.isEmpty()) {
        // lower() folds A to Z only, as user names are compared.
        sql += QStringLiteral(" AND (DoctorUser = '' OR lower(DoctorUser) = lower(?))");
        args.append(doctor);
    }
    sql += QStringLiteral(" ORDER BY VisitDate DESC LIMIT 400");
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> reading = db->rows(sql, args);
    co_return co_await reading;
}

QCoro::Task<Frequent::DxList> Frequent::diagnoses(QString scope, QString doctor) {
    QCoro::Task<QString> keying = _key(scope, doctor);
    const QString key = co_await keying;
    if (keptDx().list && keptDx().key == key)
        co_return DxList(keptDx().list);  // a copy: QCoro moves from lvalues
    QCoro::Task<QList<DbRow>> reading = _rows(scope, doctor, QStringLiteral("DxJson"));
    const QList<DbRow> rows = co_await reading;
    Tally<MedDx> tally;
    for (const DbRow& r : rows) countDiagnoses(r.value(QStringLiteral("DxJson")).toString(), tally);
    DxList list = std::make_shared<const QList<MedDx>>(tally.top(8));
    // Kept under the key taken before the read: if a visit changes meanwhile, the next call gets
    // another key and counts again.
    keptDx() = {key, list};
    co_return list;
}

QCoro::Task<Frequent::RxList> Frequent::drugs(QString scope, QString doctor) {
    QCoro::Task<QString> keying = _key(scope, doctor);
    const QString key = co_await keying;
    if (keptRx().list && keptRx().key == key) co_return RxList(keptRx().list);
    QCoro::Task<QList<DbRow>> reading = _rows(scope, doctor, QStringLiteral("RxJson"));
    const QList<DbRow> rows = co_await reading;
    Tally<MedRxLine> tally;
    for (const DbRow& r : rows) countDrugs(r.value(QStringLiteral("RxJson")).toString(), tally);
    RxList list = std::make_shared<const QList<MedRxLine>>(tally.top(8));
    keptRx() = {key, list};
    co_return list;
}

Frequent::DxList Frequent::diagnosesNow(const QString& scope, const QString& doctor) {
    return keptNow(keptDx(), scope, doctor);
}

Frequent::RxList Frequent::drugsNow(const QString& scope, const QString& doctor) {
    return keptNow(keptRx(), scope, doctor);
}
