// MedStore: patient search, lookup, and the process-wide search index behind them.
#include <algorithm>
#include <exception>
#include <memory>

#include "core/async/on_worker.h"
#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/patient_index.h"
#include "data/store/sliced_jobs.h"
#include "data/store/store_query.h"

namespace {

// The loaded index and what it was loaded from. The key's parts are kept apart as well, so that the
// answer without the database compares them exactly rather than by a prefix of the joined text.
struct Loaded {
    QString key;
    quint64 serial = 0;
    QString owner;
    QString scope;
    qint64 version = 0;
    std::shared_ptr<PatientIndex> index;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

// More changed patients than this (or than a quarter of the clinic) are read by a new build instead.
constexpr qsizetype indexPatchAtMost = 2000;
// Rows per background job when records are made from a clinic's rows.
constexpr qsizetype indexRowsPerJob = 4000;

const QString indexPatientRows = QStringLiteral("SELECT rowid AS RowNo, * FROM MedPatient WHERE Scope = ?");
// The rows of some ids: the scope is only tested on the rows found by id ("+" keeps the engine from
// walking the whole clinic along its scope index instead, which it may take for the cheaper way).
const QString indexPatientRowsById =
    QStringLiteral("SELECT rowid AS RowNo, * FROM MedPatient WHERE +Scope = ? AND Id IN (");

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

// Positions of the columns that a record reader requires, by the engine type it takes.
struct IndexColumnPlaces {
    std::vector<qsizetype> texts;
    std::vector<qsizetype> integers;
    std::vector<qsizetype> textsOrNull;
    std::vector<qsizetype> times;
    bool complete = true;

    IndexColumnPlaces(const PatientIndex::Columns& columns, std::initializer_list<const char*> texts_,
                      std::initializer_list<const char*> integers_,
                      std::initializer_list<const char*> textsOrNull_,
                      std::initializer_list<const char*> times_) {
        const auto place = [&](std::initializer_list<const char*> names, std::vector<qsizetype>& into) {
            for (const char* n : names) {
                const qsizetype at = columns.at(QString::fromLatin1(n));
                complete = complete && at >= 0;
                into.push_back(at);
            }
        };
        place(texts_, texts);
        place(integers_, integers);
        place(textsOrNull_, textsOrNull);
        place(times_, times);
    }

    // Whether the record reader surely takes the row: every column it requires holds the type it
    // takes, and every required time is in the form the store writes, on a day that exists. A row
    // that fails this is given to the reader itself, which says what is wrong with it (the check
    // stands in for the reader only where it is sure).
    bool surelyReads(const QVariantList& row) const {
        if (!complete) return false;
        for (const qsizetype at : texts)
            if (row[at].typeId() != QMetaType::QString) return false;
        for (const qsizetype at : integers)
            if (row[at].typeId() != QMetaType::LongLong) return false;
        for (const qsizetype at : textsOrNull)
            if (!row[at].isNull() && row[at].typeId() != QMetaType::QString) return false;
        for (const qsizetype at : times)
            if (!plainTime(row[at])) return false;
        return true;
    }

    // "YYYY-MM-DDTHH:MM:SS" with fields in range on a real date: what the time reader always takes.
    static bool plainTime(const QVariant& value) {
        if (value.typeId() != QMetaType::QString) return false;
        const QString text = value.toString();
        if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
            text[16] != u':')
            return false;
        const auto number = [&text](qsizetype at, qsizetype len) {
            int v = 0;
            for (qsizetype i = at; i < at + len; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9') return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        return year >= 1 && QDate::isValid(year, month, day) && hour >= 0 && hour <= 23 && minute >= 0 &&
               minute <= 59 && second >= 0 && second <= 59;
    }
};

// The columns of the rows a build reads, and the places of what the index takes from them.
struct IndexShape {
    std::shared_ptr<const PatientIndex::Columns> patients;
    std::shared_ptr<const PatientIndex::Columns> idents;
    IndexColumnPlaces patientChecks;
    IndexColumnPlaces identChecks;
    qsizetype idAt, rowNoAt, fileNoAt, nameAt, nameEnAt, phoneAt, numberAt;

    IndexShape(const QStringList& patientColumns, const QStringList& identColumns)
        : patients(std::make_shared<const PatientIndex::Columns>(patientColumns)),
          idents(std::make_shared<const PatientIndex::Columns>(identColumns)),
          // What MedPatient::fromRow and MedPatientIdent::fromRow require; the rest they take as it is.
          patientChecks(
              *patients,
              {"Id", "Scope", "Name", "NameEn", "FatherName", "MotherName", "Phone", "Phone2", "Country",
               "City", "Region", "Address", "BloodType", "GuardianRelation", "Notes", "SafetyJson"},
              {"FileNo", "Gender", "RegistryState", "ServerStamp", "RowNo"}, {"GuardianId", "CoversJson"},
              {"CreatedAt", "UpdatedAt"}),
          identChecks(*idents, {"Id", "PatientId", "Country", "Number"}, {"IdType"}, {}, {}),
          idAt(patients->at(QStringLiteral("Id"))),
          rowNoAt(patients->at(QStringLiteral("RowNo"))),
          fileNoAt(patients->at(QStringLiteral("FileNo"))),
          nameAt(patients->at(QStringLiteral("Name"))),
          nameEnAt(patients->at(QStringLiteral("NameEn"))),
          phoneAt(patients->at(QStringLiteral("Phone"))),
          numberAt(idents->at(QStringLiteral("Number"))) {}
};

// The entries of the patient rows [from, to) with their identity rows. A row that surely reads is
// kept as it is, its record made when a search first returns it; any other row is read now, so
// that a damaged row fails the build as it always has.
QList<PatientIndex::Entry> entriesOf(const IndexShape& shape, const SqlResult& patients,
                                     const SqlResult& idents,
                                     const QHash<QString, QList<qsizetype>>& identRowsOf, qsizetype from,
                                     qsizetype to) {
    QList<PatientIndex::Entry> out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const QVariantList& row = patients.rows[i];
        const QList<qsizetype> identAt =
            shape.idAt < 0 ? QList<qsizetype>() : identRowsOf.value(row[shape.idAt].toString());
        bool plain = shape.patientChecks.surelyReads(row);
        for (const qsizetype r : identAt) plain = plain && shape.identChecks.surelyReads(idents.rows[r]);
        if (!plain) {
            MedPatient p = MedPatient::fromRow(shape.patients->mapOf(row));
            for (const qsizetype r : identAt)
                p.Idents.append(MedPatientIdent::fromRow(shape.idents->mapOf(idents.rows[r])));
            out.append(PatientIndex::Entry::of(std::move(p), row.value(shape.rowNoAt).toLongLong()));
            continue;
        }
        PatientIndex::StoredRows stored{shape.patients, shape.idents, row, {}};
        QStringList numbers;
        stored.identRows.reserve(identAt.size());
        for (const qsizetype r : identAt) {
            stored.identRows.append(idents.rows[r]);
            numbers.append(idents.rows[r][shape.numberAt].toString());
        }
        out.append(PatientIndex::Entry::of(std::move(stored), row[shape.rowNoAt].toLongLong(),
                                           row[shape.fileNoAt].toLongLong(), row[shape.idAt].toString(),
                                           row[shape.nameAt].toString(), row[shape.nameEnAt].toString(),
                                           row[shape.phoneAt].toString(), std::move(numbers)));
    }
    return out;
}

// The entries of the rows, in the order read, made by background jobs of a few thousand rows each.
// Throws what a record reader threw.
QCoro::Task<QList<PatientIndex::Entry>> entriesFrom(SqlResult patients, SqlResult idents) {
    QCoro::Task<std::shared_ptr<const QHash<QString, QList<qsizetype>>>> grouping = onWorker([idents] {
        auto out = std::make_shared<QHash<QString, QList<qsizetype>>>();
        const qsizetype at = idents.columns.indexOf(QStringLiteral("PatientId"));
        for (qsizetype r = 0; r < idents.rows.size(); ++r)
            (*out)[at < 0 ? QString() : idents.rows[r][at].toString()].append(r);
        return std::shared_ptr<const QHash<QString, QList<qsizetype>>>(std::move(out));
    });
    const auto identRowsOf = co_await grouping;
    const auto shape = std::make_shared<const IndexShape>(patients.columns, idents.columns);
    QCoro::Task<QList<PatientIndex::Entry>> making = sliced_jobs::run<PatientIndex::Entry>(
        patients.rows.size(), indexRowsPerJob,
        [shape, patients, idents, identRowsOf](qsizetype from, qsizetype to) {
            return entriesOf(*shape, patients, idents, *identRowsOf, from, to);
        });
    co_return co_await making;
}

QString indexMarks(qsizetype n) {
    QStringList out;
    out.fill(QStringLiteral("?"), n);
    return out.join(u',');
}

// The rows of the scope's patients with these ids, and their identity rows, 500 ids per query.
QCoro::Task<std::pair<SqlResult, SqlResult>> indexRowsOf(std::shared_ptr<ClinicDb> db, QString scope,
                                                         QStringList ids) {
    std::pair<SqlResult, SqlResult> out;
    for (qsizetype at = 0; at < ids.size(); at += ClinicDb::idChunk) {
        const QStringList chunk = ids.mid(at, ClinicDb::idChunk);
        QVariantList args{scope};
        for (const QString& id : chunk) args.append(id);
        QCoro::Task<SqlResult> readingPatients =
            db->table(indexPatientRowsById + indexMarks(chunk.size()) + u')', args);
        SqlResult patients = co_await readingPatients;
        args.removeFirst();
        QCoro::Task<SqlResult> readingIdents =
            db->table(QStringLiteral("SELECT * FROM MedPatientIdent WHERE PatientId IN (") +
                          indexMarks(chunk.size()) + QStringLiteral(") ORDER BY rowid"),
                      args);
        SqlResult idents = co_await readingIdents;
        out.first.columns = patients.columns;
        out.first.rows += patients.rows;
        out.second.columns = idents.columns;
        out.second.rows += idents.rows;
    }
    co_return out;
}

// Puts the patients changed since the loaded index's counter value in place. False when there are too
// many of them, or another load replaced the index meanwhile: then a new build is the answer.
QCoro::Task<bool> patchLoaded(std::shared_ptr<ClinicDb> db, QString key, qint64 version) {
    const std::shared_ptr<PatientIndex> base = loaded().index;
    const qint64 from = loaded().version;
    const QString scope = loaded().scope;
    QCoro::Task<QStringList> finding = db->notedSince(QStringLiteral("PatVer"), from);
    const QStringList ids = co_await finding;
    if (ids.size() > std::max(indexPatchAtMost, base->size() / 4)) co_return false;
    QCoro::Task<std::pair<SqlResult, SqlResult>> reading = indexRowsOf(db, scope, ids);
    auto [patients, idents] = co_await reading;
    QCoro::Task<QList<PatientIndex::Entry>> making = entriesFrom(std::move(patients), std::move(idents));
    QList<PatientIndex::Entry> entries = co_await making;
    if (loaded().index != base || loaded().version != from) co_return false;
    // In place, with no wait in between: readers see the index before the change or after it.
    base->update(ids, std::move(entries));
    loaded().key = key;
    loaded().version = version;
    co_return true;
}

// The changes that the loaded index already holds need not be read again.
QCoro::Task<> forgetTouched(std::shared_ptr<ClinicDb> db, qint64 version) {
    QCoro::Task<> forgetting = db->forgetNoted(QStringLiteral("PatVer"), version);
    co_await forgetting;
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
    // Both asked for at once: the worker reads the documents straight after the record, ahead of
    // whatever the caller asks for next.
    QCoro::Task<QList<DbRow>> reading =
        db->rows(QStringLiteral("SELECT * FROM MedPatient WHERE Id = ?"), {id});
    QCoro::Task<QList<DbRow>> readingIdents =
        db->rows(QStringLiteral("SELECT * FROM MedPatientIdent WHERE PatientId = ?"), {id});
    const QList<DbRow> found = co_await reading;
    const QList<DbRow> idents = co_await readingIdents;
    if (found.isEmpty()) co_return std::nullopt;
    QList<MedPatient> one{MedPatient::fromRow(found.first())};
    attach(one, identsByPatient(idents));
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
    const Loaded& at = loaded();
    if (at.index && at.key == key) co_return;

    // The same clinic on the same opening: only the patients that changed since are read again.
    if (at.index && at.serial == db->serial() && at.owner == owner && at.scope == scope &&
        at.version < version) {
        QCoro::Task<bool> patching = patchLoaded(db, key, version);
        if (co_await patching) {
            QCoro::Task<> forgetting = forgetTouched(db, version);
            co_await forgetting;
            co_return;
        }
    }

    QCoro::Task<SqlResult> readingPatients = db->table(indexPatientRows, {scope});
    SqlResult patients = co_await readingPatients;
    // Every identity row, in table order: a plain scan costs less than joining each row to its
    // patient, and the rows of other clinics' patients are simply never looked up. A clinic without
    // patients needs none of them.
    SqlResult idents;
    if (!patients.rows.isEmpty()) {
        QCoro::Task<SqlResult> readingIdents =
            db->table(QStringLiteral("SELECT * FROM MedPatientIdent ORDER BY rowid"));
        idents = co_await readingIdents;
    }

    // Making a clinic's records and indexing them takes long for a large clinic: it runs on background
    // threads, on copies, and only the swap below belongs to the UI thread.
    QCoro::Task<QList<PatientIndex::Entry>> making = entriesFrom(std::move(patients), std::move(idents));
    QList<PatientIndex::Entry> entries = co_await making;
    QCoro::Task<std::shared_ptr<PatientIndex>> indexing = onWorker([entries = std::move(entries)]() mutable {
        return std::make_shared<PatientIndex>(std::move(entries));
    });
    const std::shared_ptr<PatientIndex> index = co_await indexing;
    // Replaced whole, with no wait in between: readers see the old index or the new one.
    loaded() = Loaded{key, db->serial(), owner, scope, version, index};
    QCoro::Task<> forgetting = forgetTouched(db, version);
    co_await forgetting;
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

QCoro::Task<int> MedStore::patientsCreatedSince(QString scope, QDateTime since) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<qint64> counting =
        db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM MedPatient WHERE Scope = ? AND CreatedAt >= ?"),
                      {scope, format::iso(since)});
    co_return int(co_await counting);
}

QString MedStore::searchKey() {
    return loaded().key;
}

const PatientIndex* med_store::_findIndex() {
    return loaded().index.get();
}
