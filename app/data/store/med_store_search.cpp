// MedStore: patient search, lookup, and the process-wide search index behind them.
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>

#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/patient_index.h"
#include "data/store/store_query.h"

namespace {

// The loaded index and what it was loaded from. The key's parts are kept apart as well, so that the
// answer without the database compares them exactly rather than by a prefix of the joined text.
struct Loaded {
    QString key;
    quint64 serial = 0;
    QString owner;
    QString scope;
    std::shared_ptr<const PatientIndex> index;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

// Identity rows grouped by PatientId, each group in the order read.
QHash<QString, QList<MedPatientIdent>> identsByPatient(const QList<DbRow>& rows) {
    QHash<QString, QList<MedPatientIdent>> out;
    for (const DbRow& r : rows) {
        MedPatientIdent d = MedPatientIdent::fromRow(r);
        out[d.PatientId].append(std::move(d));
    }
    return out;
}

void attach(QList<MedPatient>& patients, const QHash<QString, QList<MedPatientIdent>>& idents) {
    for (MedPatient& p : patients) p.Idents = idents.value(p.Id);
}

// The failure of a build travels back as a value: QFuture carries only QException across threads.
struct Built {
    std::shared_ptr<const PatientIndex> index;
    std::exception_ptr failure;
};

Built build(const QList<DbRow>& patientRows, const QList<DbRow>& identRows) {
    try {
        QList<MedPatient> patients = storequery::records<MedPatient>(patientRows);
        attach(patients, identsByPatient(identRows));
        return {std::make_shared<const PatientIndex>(std::move(patients)), nullptr};
    } catch (...) {
        return {nullptr, std::current_exception()};
    }
}

}  // namespace

QCoro::Task<QList<MedPatient>> MedStore::search(QString scope, QString text, int max) {
    const QString typed = text.trimmed();
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    if (!typed.isEmpty()) {
        QCoro::Task<> indexing = med_store::_findLoad(db, scope);
        co_await indexing;
        co_return med_store::_filter(typed, max);
    }
    QCoro::Task<QList<DbRow>> reading =
        db->rows(QStringLiteral("SELECT * FROM MedPatient WHERE Scope = ? ORDER BY UpdatedAt DESC LIMIT ?"),
                 {scope, std::max(max, 0)});
    QList<MedPatient> latest = storequery::records<MedPatient>(co_await reading);
    QCoro::Task<> attaching = med_store::_attachIdents(db, latest);
    co_await attaching;
    co_return latest;
}

QCoro::Task<std::optional<MedPatient>> MedStore::get(QString id) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QList<DbRow>> reading =
        db->rows(QStringLiteral("SELECT * FROM MedPatient WHERE Id = ?"), {id});
    const QList<DbRow> found = co_await reading;
    if (found.isEmpty()) co_return std::nullopt;
    QList<MedPatient> one{MedPatient::fromRow(found.first())};
    QCoro::Task<> attaching = med_store::_attachIdents(db, one);
    co_await attaching;
    co_return std::move(one.first());
}

QCoro::Task<> MedStore::warmSearch(QString scope) {
    try {
        QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
        const std::shared_ptr<ClinicDb> db = co_await opening;
        QCoro::Task<> indexing = med_store::_findLoad(db, scope);
        co_await indexing;
    } catch (...) {
        // A warm-up only saves time; the search that follows loads again and reports its own failure.
    }
}

std::optional<QList<MedPatient>> MedStore::searchNow(const QString& scope, const QString& text, int max) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return std::nullopt;
    const std::shared_ptr<ClinicDb> db = LocalStore::current();
    const Loaded& at = loaded();
    if (!db || !at.index) return std::nullopt;
    // The change counter is not compared: a slightly old answer now beats a fresh one later.
    if (at.serial != db->serial() || at.owner != LocalStore::owner() || at.scope != scope)
        return std::nullopt;
    return med_store::_filter(typed, max);
}

QCoro::Task<> med_store::_findLoad(std::shared_ptr<ClinicDb> db, QString scope) {
    QCoro::Task<qint64> counting = db->scalarInt(QStringLiteral("SELECT V FROM PatVer"));
    const qint64 version = co_await counting;
    const QString owner = LocalStore::owner();
    const QString key =
        QString::number(db->serial()) + u'|' + owner + u'|' + scope + u'|' + QString::number(version);
    if (loaded().index && loaded().key == key) co_return;

    QCoro::Task<QList<DbRow>> readingPatients =
        db->rows(QStringLiteral("SELECT * FROM MedPatient WHERE Scope = ? ORDER BY Name"), {scope});
    const QList<DbRow> patientRows = co_await readingPatients;
    QCoro::Task<QList<DbRow>> readingIdents = db->rows(
        QStringLiteral(
            "SELECT i.* FROM MedPatientIdent i JOIN MedPatient p ON p.Id = i.PatientId WHERE p.Scope = ?"),
        {scope});
    const QList<DbRow> identRows = co_await readingIdents;

    // Reading a clinic's rows into records and indexing them takes long for a large clinic: it runs on
    // a background thread, on copies, and only the swap below belongs to the UI thread.
    QFuture<Built> building =
        QtConcurrent::run([patientRows, identRows] { return build(patientRows, identRows); });
    const Built built = co_await building;
    if (built.failure) std::rethrow_exception(built.failure);
    // Replaced whole, with no wait in between: readers see the old index or the new one.
    loaded() = Loaded{key, db->serial(), owner, scope, built.index};
}

QList<MedPatient> med_store::_filter(const QString& text, int max) {
    const std::shared_ptr<const PatientIndex> index = loaded().index;
    if (!index) return {};
    return index->filter(text, max);
}

QCoro::Task<> med_store::_attachIdents(std::shared_ptr<ClinicDb> db, QList<MedPatient>& patients) {
    if (patients.isEmpty()) co_return;
    QList<DbRow> found;
    // In chunks, so a long list never exceeds the engine's limit on bound arguments.
    for (qsizetype at = 0; at < patients.size(); at += ClinicDb::idChunk) {
        const qsizetype end = std::min(patients.size(), at + ClinicDb::idChunk);
        QVariantList ids;
        for (qsizetype i = at; i < end; ++i) ids.append(patients[i].Id);
        QStringList marks;
        marks.fill(QStringLiteral("?"), ids.size());
        QCoro::Task<QList<DbRow>> reading = db->rows(
            QStringLiteral("SELECT * FROM MedPatientIdent WHERE PatientId IN (") + marks.join(u',') + u')',
            ids);
        found += co_await reading;
    }
    attach(patients, identsByPatient(found));
}

QString med_store::_findKey() {
    return loaded().key;
}
