// MedStore: the payer and estimate of open bills, the charges total and the money key.
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

namespace {

constexpr qsizetype kIdsPerPass = 400;
constexpr double kEstimateTolerance = 0.0001;

// The stored charges, all or nothing: a list with one damaged line must not price as a smaller bill.
std::optional<QList<MedCharge>> chargesOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QList<MedCharge>{};
    const std::optional<OJson> value = jsontext::parse(trimmed);
    if (!value || !value->is_array()) return std::nullopt;
    QList<MedCharge> out;
    out.reserve(static_cast<qsizetype>(value->size()));
    try {
        for (const OJson& line : *value) {
            if (!line.is_object()) return std::nullopt;
            out.append(MedCharge::fromJson(line));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

// One open bill as the pass reads it.
struct OpenBill {
    QString table;
    QString id;
    QString patientId;
    QDateTime at;
    QString charges;  // "[]" for null
    QString cover;
    bool manual = false;
    double estimate = -1;
};

OpenBill openBillOf(const QString& table, const DbRow& row) {
    OpenBill b;
    b.table = table;
    b.id = rowread::reqText(row, QStringLiteral("Id"));
    b.patientId = rowread::textOr(row, QStringLiteral("PatientId"));
    b.at = format::parseIso(row.value(QStringLiteral("At"))).value_or(Clock::now());
    b.charges = rowread::textOr(row, QStringLiteral("ChargesJson"), QStringLiteral("[]"));
    b.cover = rowread::textOr(row, QStringLiteral("PayCover"));
    b.manual = row.value(QStringLiteral("PayManual")).toLongLong() == 1;
    b.estimate = rowread::realOrNull(row, QStringLiteral("PayEst")).value_or(-1);
    return b;
}

// The column name goes into the SQL text: a plain name only.
const QString& plainColumn(const QString& column) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(column).hasMatch())
        throw std::invalid_argument("not a column name: " + column.toStdString());
    return column;
}

QString dateColumn(const QString& table) {
    return table == QLatin1String("MedVisit") ? QStringLiteral("VisitDate") : QStringLiteral("StartAt");
}

// The cover that pays for a bill of that date, its stored cover and manual mark given; empty for cash.
// A choice by hand that no longer holds gives way to the default and loses its mark.
QString coverFor(const QString& stored, const QDateTime& at, const MedPatient* patient, bool insOn,
                 bool& manual) {
    if (!insOn) return {};
    const MedEssentials& med = AppSession::med();
    if (manual && !stored.isEmpty()) {
        const std::optional<InsCover> chosen = patient ? patient->coverById(stored) : std::nullopt;
        const std::optional<InsCompany> company =
            chosen ? med.company(chosen->compId) : std::optional<InsCompany>();
        if (chosen && chosen->validOn(at) && company && company->active) return stored;
        manual = false;
    }
    if (manual) return {};  // cash chosen by hand
    if (!patient) return {};
    const std::optional<InsCover> fallback =
        patient->defaultCover(at, [&med](const QString& id) { return med.company(id); });
    return fallback ? fallback->id : QString();
}

// Everything that decides an estimate, and whose estimates they are.
QString settingsFingerprint() {
    const MedEssentials& med = AppSession::med();
    OJson companies = OJson::array();
    for (const InsCompany& c : med.insCompanies) companies.push_back(c.toJson());
    OJson services = OJson::array();
    for (const MedServiceItem& s : med.services)
        services.push_back(jsontext::str(QString::number(s.id) + u':' + QString::number(s.taxClass)));
    OJson all = OJson::array();
    all.push_back(jsontext::str(LocalStore::owner()));
    all.push_back(jsontext::str(AppSession::clinicScope()));
    all.push_back(MedStore::insuranceOn());
    all.push_back(med.billRule ? med.billRule->toJson() : OJson());
    all.push_back(companies);
    all.push_back(services);
    return jsontext::dump(all);
}

// The open bills matching the condition, visits first, each table in table order: in that order
// the batch of a pass walks the pages in order, about half the time of an index's order when a
// settings change rewrites every open bill. Both reads are posted before either is awaited, so the
// worker runs them back to back.
QCoro::Task<QList<OpenBill>> readOpenBills(ClinicTx& tx, QString condition, QVariantList args) {
    const auto read = [&](const QString& table) {
        return settle(tx.rows(med_store::_openBillsSql(table, condition), args));
    };
    const QString tables[] = {QStringLiteral("MedVisit"), QStringLiteral("MedAppt")};
    QCoro::Task<Settled<QList<DbRow>>> visits = read(tables[0]);
    QCoro::Task<Settled<QList<DbRow>>> tickets = read(tables[1]);
    Settled<QList<DbRow>> foundVisits = co_await visits;
    Settled<QList<DbRow>> foundTickets = co_await tickets;
    QList<OpenBill> bills;
    for (const DbRow& r : foundVisits.take()) bills.append(openBillOf(tables[0], r));
    for (const DbRow& r : foundTickets.take()) bills.append(openBillOf(tables[1], r));
    co_return bills;
}

// Re-estimates the payer of the bills read by `readOpenBills`, inside the caller's transaction.
QCoro::Task<> priceOpenBills(ClinicTx& tx, QList<OpenBill> bills) {
    if (bills.isEmpty()) co_return;

    QStringList patientIds;
    QSet<QString> seen;
    for (const OpenBill& b : bills)
        if (!b.patientId.isEmpty() && !seen.contains(b.patientId)) {
            seen.insert(b.patientId);
            patientIds.append(b.patientId);
        }
    QHash<QString, MedPatient> patients;
    if (!patientIds.isEmpty()) {
        QCoro::Task<QMap<QString, DbRow>> reading =
            tx.rowsById(QStringLiteral("MedPatient"), QStringLiteral("CoversJson"), patientIds);
        const QMap<QString, DbRow> found = co_await reading;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            MedPatient p;
            p.Id = it.key();
            p.Covers = InsCover::listOf(rowread::textOrNull(it.value(), QStringLiteral("CoversJson")));
            patients.insert(p.Id, std::move(p));
        }
    }

    // Read after the awaits: the settings of this moment price the whole pass.
    const bool insOn = MedStore::insuranceOn();
    QHash<QString, double> estimates;
    QList<SqlStep> batch;
    for (const OpenBill& b : bills) {
        const auto found = patients.constFind(b.patientId);
        const MedPatient* patient = found == patients.cend() ? nullptr : &*found;
        bool manual = b.manual;
        const QString cover = coverFor(b.cover, b.at, patient, insOn, manual);

        const QString memoKey = cover + u'|' + b.charges;
        auto memo = estimates.constFind(memoKey);
        if (memo == estimates.cend()) {
            const std::optional<QList<MedCharge>> charges = chargesOf(b.charges);
            double estimate = -1;
            if (charges && !charges->isEmpty())
                estimate = MedStore::payEstOf(*charges, patient ? patient->coverById(cover) : std::nullopt);
            memo = estimates.insert(memoKey, estimate);
        }
        const double estimate = *memo;

        if (cover == b.cover && manual == b.manual && std::abs(estimate - b.estimate) <= kEstimateTolerance)
            continue;
        batch.append({QStringLiteral("UPDATE ") + b.table +
                          QStringLiteral(" SET PayCover = ?, PayManual = ?, PayEst = ? WHERE Id = ?"),
                      QVariantList{cover, manual ? 1 : 0, estimate, b.id}});
    }
    if (batch.isEmpty()) co_return;
    QCoro::Task<> writing = tx.runBatch(batch);
    co_await writing;
}

}  // namespace

QString med_store::_openBillsSql(const QString& table, const QString& condition) {
    return QStringLiteral("SELECT Id, PatientId, ") + dateColumn(table) +
           QStringLiteral(" AS At, ChargesJson, PayCover, PayManual, PayEst FROM ") + table +
           QStringLiteral(
               " WHERE BillIid <= 0 AND BillQueued = 0 AND (ChargesJson <> '[]' OR PayEst <> -1 OR PayCover "
               "<> '') AND (") +
           condition + QStringLiteral(") ORDER BY rowid");
}

QCoro::Task<> med_store::_reprice(ClinicTx& tx, QString condition, QVariantList args) {
    QCoro::Task<QList<OpenBill>> reading = readOpenBills(tx, condition, args);
    QList<OpenBill> bills = co_await reading;
    QCoro::Task<> pricing = priceOpenBills(tx, std::move(bills));
    co_await pricing;
}

QCoro::Task<> med_store::_repriceIn(ClinicTx& tx, QString column, QStringList ids) {
    plainColumn(column);
    // Every slice's reads are posted first; the slices hold other rows, so a slice's updates change
    // nothing that a later slice reads.
    std::vector<QCoro::Task<Settled<QList<OpenBill>>>> reads;
    for (qsizetype at = 0; at < ids.size(); at += kIdsPerPass) {
        const QStringList slice = ids.mid(at, kIdsPerPass);
        QStringList marks;
        marks.fill(QStringLiteral("?"), slice.size());
        QVariantList args;
        args.reserve(slice.size());
        for (const QString& id : slice) args.append(id);
        reads.push_back(settle(
            readOpenBills(tx, column + QStringLiteral(" IN (") + marks.join(u',') + u')', std::move(args))));
    }
    std::exception_ptr failure;
    for (QCoro::Task<Settled<QList<OpenBill>>>& reading : reads) {
        Settled<QList<OpenBill>> found = co_await reading;
        if (failure) continue;
        if (!found) {
            failure = found.failure;
            continue;
        }
        QCoro::Task<Settled<>> pricing = settle(priceOpenBills(tx, std::move(*found.value)));
        const Settled<> priced = co_await pricing;
        failure = priced.failure;
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> MedStore::repriceAll() {
    const QString slug = AppSession::clinicScope();
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> pricing = db->transaction([&slug](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> pass = med_store::_reprice(tx, QStringLiteral("Scope = ?"), {slug});
        co_await pass;
    });
    co_await pricing;
}

std::optional<QString>& med_store::_lastFingerprint() {
    static std::optional<QString> fingerprint;
    return fingerprint;
}

QCoro::Task<> MedStore::repriceIfSettingsChanged() {
    const QString fingerprint = settingsFingerprint();
    if (med_store::_lastFingerprint() == fingerprint) co_return;
    try {
        QCoro::Task<> pricing = repriceAll();
        co_await pricing;
        med_store::_lastFingerprint() = fingerprint;
    } catch (const std::exception& e) {
        // Kept as it was, so the next load of the essentials tries again.
        qDebug().noquote() << QStringLiteral("reprice: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("reprice: unknown error");
    }
}

std::optional<InsCover> MedStore::payerOf(const InsBill& bill, const MedPatient* patient,
                                          const QDateTime& on) {
    bool manual = bill.PayManual;
    const QString cover = coverFor(bill.PayCover, on, patient, insuranceOn(), manual);
    if (cover.isEmpty() || !patient) return std::nullopt;
    return patient->coverById(cover);
}

SplitOut MedStore::splitOf(const QList<MedCharge>& charges, const std::optional<InsCover>& cover) {
    const MedEssentials& med = AppSession::med();
    const BillRule rule = med.billRule.value_or(BillRule{});
    QHash<long long, int> taxClasses;
    for (const MedServiceItem& s : med.services) taxClasses.insert(s.id, s.taxClass);
    std::optional<InsCompany> company;
    if (cover && insuranceOn()) company = med.company(cover->compId);
    if (company && !company->active) company.reset();

    QList<SplitIn> lines;
    lines.reserve(charges.size());
    for (const MedCharge& c : charges)
        lines.append(SplitIn{c.SrvId, c.Qty, c.Price, c.Discount, taxClasses.value(c.SrvId, 0)});
    // A stopped or unknown company prices as no insurance: its cover's own share goes with it.
    return InsSplit::split(lines, company ? &*company : nullptr, company ? &*cover : nullptr, rule.std,
                           rule.inc);
}

double MedStore::payEstOf(const QList<MedCharge>& charges, const std::optional<InsCover>& cover) {
    if (!AppSession::med().billRule) return -1;
    return splitOf(charges, cover).patient;
}

double med_store::_chargesTotal(const QString& chargesJson) {
    const std::optional<QList<MedCharge>> charges = chargesOf(chargesJson);
    return charges ? MedCharge::totalOf(*charges) : 0;
}

QCoro::Task<QString> med_store::_moneyKey(QString scope) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    // Taken before the await below, while the database just handed over is the open one.
    const QString head = med_store::_moneyKeyHead(scope);
    QCoro::Task<qint64> reading = db->scalarInt(QStringLiteral("SELECT V FROM MoneyVer LIMIT 1"));
    const qint64 version = co_await reading;
    co_return head + QString::number(version);
}
