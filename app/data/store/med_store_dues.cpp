/*
 * Works out what patients still owe a clinic and answers related reads over its visits:
 * follow-ups, service use, earlier prescriptions. Open visits and tickets are read, priced row by
 * row and summed per patient into one in-memory cache, from which the clinic total, the owed map
 * and the debtor list are served. The cached answers are kept under keys that begin with the money
 * key, so a changed key brings a new computation. The debtor list and the owed map rest on the
 * dues, which have to be computed for the same scope first.
 */
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/store_query.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/tally.h"

namespace {

// One open visit or ticket reduced to what the sums need: whose it is, how much is left and its
// date as stored text.
struct Owed {
    QString patientId;
    double due = 0;
    QString at;
};

// The money caches: each keeps the answer of its last key. The maps describe the scope of the
// last computation of dues.
struct Dues {
    // Empty until the first computation, and an empty optional equals no key, so the first call
    // computes. result, owed and base belong to this key and are replaced together.
    std::optional<QString> key;
    std::pair<double, int> result{0, 0};
    QHash<QString, double> owed;
    QList<MedDebtor> base;

    // The money key plus the patients' version. A change to patients alone makes the list again
    // with new names and phones, while the sums above stay in use.
    std::optional<QString> debtorsKey;
    QList<MedDebtor> debtors;

    // The money key plus the first day asked for, so another starting day is counted anew. One
    // answer is kept at a time.
    std::optional<QString> useKey;
    QHash<long long, long long> use;
};

// One cache for the whole process, made on first use. The reference stays good, but its contents
// can change across any co_await.
Dues& dues() {
    static Dues d;
    return d;
}

// What is still open: billed with more than a rounding crumb left, or unbilled with charges.
const QString kOpenMoney = QStringLiteral(
    "((BillIid > 0 AND BillTotal - Paid - PendingPaid > 0.004) OR "
    "(BillIid <= 0 AND ChargesJson IS NOT NULL AND ChargesJson <> '[]'))");

// The SQL condition only narrows the rows; this decides. A row whose due comes to zero or less,
// such as a prepaid one, is dropped and neither adds to nor lowers what the patient owes
// elsewhere.
QList<Owed> owedOf(const QList<DbRow>& rows, QHash<QString, double>& memo) {
    QList<Owed> out;
    for (const DbRow& r : rows) {
        const double due = med_store::_dueOf(r, memo);
        if (due > 0)
            out.append({r.value(QStringLiteral("PatientId")).toString(), due,
                        r.value(QStringLiteral("At")).toString()});
    }
    return out;
}

// The owed items of the scope: (visits, tickets).
QCoro::Task<std::pair<QList<Owed>, QList<Owed>>> owing(QString scope) {
    // Both queries select the same columns and name their date At, so one function can price
    // visits and tickets. The memo is shared by the two lists: a charges text that appears in both
    // is totalled once.
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QString columns =
        QStringLiteral("PatientId, BillIid, BillTotal, Paid, PendingPaid, PayEst, ChargesJson, ");
    QCoro::Task<QList<DbRow>> readingVisits = db->rows(
        QStringLiteral("SELECT ") + columns +
            QStringLiteral("VisitDate AS At FROM MedVisit WHERE Scope = ? AND Status <> 2 AND ") + kOpenMoney,
        {scope});
    const QList<DbRow> visits = co_await readingVisits;
    QCoro::Task<QList<DbRow>> readingTickets = db->rows(
        QStringLiteral("SELECT ") + columns +
            QStringLiteral(
                "StartAt AS At FROM MedAppt WHERE Scope = ? AND DeptId <> '' AND PatientId IS NOT NULL "
                "AND Status NOT IN (4, 5) AND ") +
            kOpenMoney,
        {scope});
    const QList<DbRow> tickets = co_await readingTickets;
    QHash<QString, double> memo;
    QList<Owed> v = owedOf(visits, memo);
    QList<Owed> t = owedOf(tickets, memo);
    co_return std::pair{std::move(v), std::move(t)};
}

// The dues of the scope under the given money key, computed anew when the key changed.
QCoro::Task<std::pair<double, int>> duesUnder(QString scope, QString key) {
    Dues& d = dues();
    if (d.key == key) co_return std::pair(d.result);  // a copy: QCoro moves from lvalues
    QCoro::Task<std::pair<QList<Owed>, QList<Owed>>> reading = owing(scope);
    const auto [visits, tickets] = co_await reading;

    // Everything from here to the return runs without a co_await, so no other coroutine on this
    // thread sees the cache half replaced.
    double visitsSum = 0;
    double ticketsSum = 0;
    for (const Owed& o : visits) visitsSum += o.due;
    for (const Owed& o : tickets) ticketsSum += o.due;

    QHash<QString, double> owed;
    QList<MedDebtor> base;
    // Positions in base by patient id. Indexes are kept, not pointers, because append can move the
    // elements.
    QHash<QString, qsizetype> at;
    for (const QList<Owed>* items : {&visits, &tickets}) {
        for (const Owed& o : *items) {
            // Rounded after each addition so remainders cannot build up. A patient with a visit
            // due of 10.50 and a ticket due of 4.50 ends with 15.00 here and a count of 2 in the
            // debtor, but is one person in the result.
            owed[o.patientId] = InsBill::roundCents(owed.value(o.patientId) + o.due);
            auto found = at.constFind(o.patientId);
            if (found == at.constEnd()) {
                found = at.insert(o.patientId, base.size());
                base.append(MedDebtor(o.patientId));
            }
            MedDebtor& debtor = base[*found];
            debtor.amount = InsBill::roundCents(debtor.amount + o.due);
            ++debtor.count;
            // The dates are compared as text, which finds the earliest only while the stored times
            // share one sortable form. An item without a date leaves the oldest one alone.
            if (!o.at.isEmpty() && (debtor.oldestText.isEmpty() || o.at < debtor.oldestText))
                debtor.oldestText = o.at;
        }
    }
    // The second number is how many patients owe, not how many items are open.
    const std::pair<double, int> result{InsBill::roundCents(visitsSum + ticketsSum),
                                        static_cast<int>(owed.size())};
    d.key = key;
    d.result = result;
    d.owed = std::move(owed);
    d.base = std::move(base);
    co_return result;
}

// The debtor base with the patients' names, phones and file numbers, largest amount first.
QCoro::Task<QList<MedDebtor>> debtorsMade(QString scope) {
    QList<MedDebtor> out;
    for (const MedDebtor& b : dues().base) out.append(b.copy());
    if (out.isEmpty()) co_return out;
    QHash<QString, qsizetype> at;
    QStringList ids;
    for (qsizetype i = 0; i < out.size(); ++i) {
        at.insert(out[i].patientId, i);
        ids.append(out[i].patientId);
    }
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QList<DbRow> patients;
    if (out.size() > 300) {
        // Beyond a few hundred ids one pass over the clinic's patients is cheaper than an id list.
        QCoro::Task<QList<DbRow>> reading = db->rows(
            QStringLiteral("SELECT Id, Name, FileNo, Phone FROM MedPatient WHERE Scope = ?"), {scope});
        patients = co_await reading;
    } else {
        QCoro::Task<QMap<QString, DbRow>> reading =
            db->rowsById(QStringLiteral("MedPatient"), QStringLiteral("Name, FileNo, Phone"), ids);
        patients = (co_await reading).values();
    }
    for (const DbRow& p : patients) {
        const auto found = at.constFind(p.value(QStringLiteral("Id")).toString());
        // The pass over the whole clinic also returns patients who owe nothing; they are skipped.
        // A debtor whose patient row is not found stays in the list with the amount but no name.
        if (found == at.constEnd()) continue;
        MedDebtor& d = out[*found];
        d.name = rowread::textOr(p, QStringLiteral("Name"));
        d.fileNo = rowread::intOrNull(p, QStringLiteral("FileNo")).value_or(0);
        d.phone = rowread::textOr(p, QStringLiteral("Phone"));
    }
    // The stable sort keeps debtors that compare equal in the order of the base, so the list does
    // not shuffle between calls.
    std::stable_sort(out.begin(), out.end(),
                     [](const MedDebtor& a, const MedDebtor& b) { return MedDebtor::byAmount(a, b) < 0; });
    co_return out;
}

// Used both when the cache is filled and when it answers, so the list handed out and the list kept
// are separate.
QList<MedDebtor> copies(const QList<MedDebtor>& list) {
    QList<MedDebtor> out;
    out.reserve(list.size());
    for (const MedDebtor& d : list) out.append(d.copy());
    return out;
}

// Counts the service lines of one charges text; a damaged text or line ends its count.
void countUse(const QString& text, QHash<long long, long long>& use) {
    // A null text reads as an empty list, whereas an empty text that is not null goes to the
    // parser as it is.
    const auto value = jsontext::parse(text.isNull() ? QStringLiteral("[]") : text);
    if (!value || !value->is_array()) return;
    for (const OJson& line : *value) {
        if (!line.is_object()) continue;
        const auto srv = line.find("SrvId");
        const auto qty = line.find("Qty");
        // This ends the whole text, not just the line: lines counted before the damaged one stay
        // counted, and those after it are ignored.
        if ((srv != line.end() && !srv->is_number()) || (qty != line.end() && !qty->is_number())) return;
        const long long id = srv == line.end() ? 0 : whole_number::ofJson(*srv).value_or(0);
        if (id <= 0) continue;
        // A missing quantity counts as 1, and so does one that rounds to zero or below. Qty 2.5
        // gives 3, while 0.3 rounds to 0 and is counted as 1 below.
        const long long n =
            qty == line.end() ? 1 : whole_number::ofReal(std::round(qty->get<double>())).value_or(1);
        long long& count = use[id];
        const long long add = n > 0 ? n : 1;
        // Compares against the room that is left before adding, because signed overflow is
        // undefined in C++. A count that would pass the maximum stays at it.
        count = add > std::numeric_limits<long long>::max() - count ? std::numeric_limits<long long>::max()
                                                                    : count + add;
    }
}

// A missing or unreadable time becomes today, so the caller always has a date to show.
QDateTime timeOrToday(const QVariant& value) {
    return format::parseIso(value).value_or(format::today());
}

}  // namespace

// Hands out the cache itself, not a copy: the next computation of dues changes what the reference
// shows. A caller that keeps the map has to copy it, as owedByPatient does.
const QHash<QString, double>& med_store::_owedMap() {
    return dues().owed;
}

// The base is the bill's total once it has a positive BillIid, otherwise the stored estimate,
// otherwise the total of the charges. With BillTotal 200, Paid 150 and PendingPaid 20 the due is
// 30.
double med_store::_dueOf(const DbRow& row, QHash<QString, double>& memo) {
    double base = 0;
    // A missing estimate becomes -1 to set it apart from 0, which is a real estimate and means
    // there is nothing to pay.
    const double estimate = rowread::realOrNull(row, QStringLiteral("PayEst")).value_or(-1);
    if (rowread::realOrNull(row, QStringLiteral("BillIid")).value_or(0) > 0) {
        base = rowread::realOrNull(row, QStringLiteral("BillTotal")).value_or(0);
    } else if (estimate >= 0) {
        base = estimate;
    } else {
        const QString charges = rowread::textOr(row, QStringLiteral("ChargesJson"));
        auto found = memo.constFind(charges);
        if (found == memo.constEnd()) found = memo.insert(charges, med_store::_chargesTotal(charges));
        base = *found;
    }
    const double paid = rowread::realOrNull(row, QStringLiteral("Paid")).value_or(0);
    const double pending = rowread::realOrNull(row, QStringLiteral("PendingPaid")).value_or(0);
    // Payments still waiting in the outbox are taken off as well, so a payment just taken at the
    // desk lowers the due at once. The result can be negative; owedOf filters that out.
    return InsBill::roundCents(base - paid - pending);
}

QCoro::Task<std::pair<double, int>> MedStore::clinicDue(QString scope) {
    QCoro::Task<QString> keying = med_store::_moneyKey(scope);
    const QString key = co_await keying;
    QCoro::Task<std::pair<double, int>> computing = duesUnder(scope, key);
    co_return co_await computing;
}

// Brings the dues up to date first, for the base they leave in the cache and not for the total
// they return. The patients' version is then added to the key.
QCoro::Task<QList<MedDebtor>> MedStore::debtors(QString scope) {
    QCoro::Task<QString> keying = med_store::_moneyKey(scope);
    const QString moneyKey = co_await keying;
    QCoro::Task<std::pair<double, int>> computing = duesUnder(scope, moneyKey);
    co_await computing;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<qint64> versioning = db->scalarInt(QStringLiteral("SELECT V FROM PatVer"));
    const QString key = moneyKey + u'|' + QString::number(co_await versioning);
    if (dues().debtorsKey == key) co_return copies(dues().debtors);
    QCoro::Task<QList<MedDebtor>> making = debtorsMade(scope);
    QList<MedDebtor> made = co_await making;
    dues().debtorsKey = key;
    dues().debtors = copies(made);
    co_return made;
}

QCoro::Task<QList<FollowUp>> MedStore::followUpsDue(QString scope) {
    const QDateTime today = format::today();
    // A visit is listed only if its patient has no later visit that still counts and no later
    // appointment with an empty DeptId in status 0, 1 or 2. The lower date bound is included and
    // the upper one is not: on 15 June the range runs from 16 May up to and including 22 June.
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral(
            "SELECT v.Id AS VisitId, v.PatientId AS PatientId, v.VisitDate AS VisitDate, v.FollowUp AS "
            "FollowUp, "
            "v.DoctorName AS DoctorName, p.Name AS Name, p.Phone AS Phone, p.FileNo AS FileNo "
            "FROM MedVisit v JOIN MedPatient p ON p.Id = v.PatientId "
            "WHERE v.Scope = ? AND v.FollowUp >= ? AND v.FollowUp < ? AND v.Status <> 2 "
            "AND NOT EXISTS (SELECT 1 FROM MedVisit l WHERE l.PatientId = v.PatientId AND l.Status <> 2 "
            "AND l.VisitDate > v.VisitDate) "
            "AND NOT EXISTS (SELECT 1 FROM MedAppt a WHERE a.PatientId = v.PatientId AND a.DeptId = '' "
            "AND a.StartAt > v.VisitDate AND a.Status IN (0, 1, 2)) "
            "ORDER BY v.FollowUp"),
        {scope, format::iso(format::addDays(today, -30)), format::iso(format::addDays(today, 8))});
    const QList<DbRow> found = co_await reading;
    QList<FollowUp> out;
    out.reserve(found.size());
    for (const DbRow& r : found) {
        FollowUp f;
        f.visitId = rowread::textOr(r, QStringLiteral("VisitId"));
        f.patientId = rowread::textOr(r, QStringLiteral("PatientId"));
        f.name = rowread::textOr(r, QStringLiteral("Name"));
        f.phone = rowread::textOr(r, QStringLiteral("Phone"));
        f.doctorName = rowread::textOr(r, QStringLiteral("DoctorName"));
        // Read as a real and then brought to a whole number; a null, or a value that does not
        // convert, gives 0.
        f.fileNo =
            whole_number::ofReal(rowread::realOrNull(r, QStringLiteral("FileNo")).value_or(0)).value_or(0);
        f.visitDate = timeOrToday(r.value(QStringLiteral("VisitDate")));
        f.followUp = timeOrToday(r.value(QStringLiteral("FollowUp")));
        out.append(f);
    }
    co_return out;
}

// Counts how often each service was charged since the given day, over visits and tickets together.
// The comparison with '[]' also drops rows whose ChargesJson is null, since SQL yields null for
// it.
QCoro::Task<QHash<long long, long long>> MedStore::serviceUse(QString scope, QDate since) {
    QCoro::Task<QString> keying = med_store::_moneyKey(scope);
    const QString key = co_await keying + u'|' + format::ymd(since);
    if (dues().useKey == key) co_return QHash(dues().use);  // a copy: QCoro moves from lvalues
    const QString from = format::iso(since.startOfDay());
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> readingVisits =
        db->rows(QStringLiteral("SELECT ChargesJson FROM MedVisit WHERE Scope = ? AND Status <> 2 AND "
                                "VisitDate >= ? AND ChargesJson <> '[]'"),
                 {scope, from});
    const QList<DbRow> visits = co_await readingVisits;
    QCoro::Task<QList<DbRow>> readingTickets = db->rows(
        QStringLiteral("SELECT ChargesJson FROM MedAppt WHERE Scope = ? AND DeptId <> '' AND Status NOT IN "
                       "(4, 5) AND StartAt >= ? AND ChargesJson <> '[]'"),
        {scope, from});
    const QList<DbRow> tickets = co_await readingTickets;
    QHash<long long, long long> use;
    for (const QList<DbRow>* rows : {&visits, &tickets})
        for (const DbRow& r : *rows) countUse(r.value(QStringLiteral("ChargesJson")).toString(), use);
    dues().useKey = key;
    dues().use = use;
    co_return use;
}

// Takes the newest other visit that has prescription text. Excluding the given visit keeps its own
// prescription from coming back as the previous one; the answer is also empty when that text
// yields no prescription.
QCoro::Task<std::optional<MedRx>> MedStore::lastRx(QString patientId, QString exceptVisitId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral(
            "SELECT * FROM MedVisit WHERE PatientId = ? AND Id <> ? AND Status <> 2 AND RxJson <> '' "
            "ORDER BY VisitDate DESC LIMIT 1"),
        {patientId, exceptVisitId});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return std::nullopt;
    co_return MedVisit::fromRow(found.first()).Rx;
}

// Looks at the 300 newest visits with a prescription and returns at most 40 lines.
QCoro::Task<QList<MedRxLine>> MedStore::recentDrugs(QString scope) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral(
            "SELECT * FROM MedVisit WHERE Scope = ? AND RxJson <> '' ORDER BY VisitDate DESC LIMIT 300"),
        {scope});
    const QList<MedVisit> visits = storequery::records<MedVisit>(co_await reading);
    Tally<MedRxLine> tally;
    for (const MedVisit& v : visits) {
        if (!v.Rx) continue;
        // Drug and strength together make the key, in lower case: "Ibuprofen|400 mg" and
        // "ibuprofen|400 MG" are tallied as one, while another strength is an entry of its own.
        for (const MedRxLine& line : v.Rx->Lines)
            tally.add((line.Drug + u'|' + line.Strength).toLower(), line);
    }
    co_return tally.top(40);
}

// SQLite takes a negative LIMIT as no limit at all, so a negative max is raised to 0 and returns
// nothing instead of the full history. Visits of every status are included.
QCoro::Task<QList<MedVisit>> MedStore::visitsForPatient(QString patientId, int max) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT * FROM MedVisit WHERE PatientId = ? ORDER BY VisitDate DESC LIMIT ?"),
        {patientId, std::max(0, max)});
    co_return storequery::records<MedVisit>(co_await reading);
}
