// MedStore: merging pages of the server's change feed into the local tables, and the reset before a
// full download. A row still dirty on this device is never overwritten; a clean visit or ticket keeps
// the money state that exists only here (unsent payments, a requested bill, the payer choice).
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/async/settled.h"
#include "core/log/crash.h"
#include "data/db/sql_text.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/set_aside.h"
#include "data/store/sliced_jobs.h"

namespace {

// Dirty and the device-local money state of a visit or ticket, read before its row is replaced.
const QString payColumns =
    QStringLiteral("Dirty, Paid, PendingPaid, BillQueued, PayCover, PayManual, PayEst, BillApproval");
constexpr qsizetype hasResultSlice = 400;

std::string pascalKey(const std::string& key) {
    if (key.empty()) return key;
    const auto first = static_cast<unsigned char>(key.front());
    if (first < 0x80) {
        std::string out = key;
        if (first >= 'a' && first <= 'z') out.front() = static_cast<char>(first - 'a' + 'A');
        return out;
    }
    const QString text = QString::fromStdString(key);
    const qsizetype head = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return (text.left(head).toUpper() + text.mid(head)).toStdString();
}

OJson pascalValue(const OJson& value) {
    if (value.is_object()) return MedStore::pascal(value);
    if (!value.is_array()) return value;
    OJson out = OJson::array();
    for (const OJson& e : value) out.push_back(e.is_object() ? MedStore::pascal(e) : e);
    return out;
}

QVariant columnValue(const OJson& v) {
    if (v.is_boolean()) return QVariant(qlonglong(v.get<bool>() ? 1 : 0));
    if (v.is_number_unsigned()) return QVariant(qulonglong(v.get<unsigned long long>()));
    if (v.is_number_integer()) return QVariant(qlonglong(v.get<long long>()));
    if (v.is_number_float()) return QVariant(v.get<double>());
    const std::string& text = v.get_ref<const std::string&>();
    return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// The row form of a new record of the type; the same for every row but its Id, so it is made once.
template <class R>
const DbRow& blankRow() {
    static const DbRow row = R().toRow().toMap();
    return row;
}

// The blank row with the server's id and plain values laid over it: every column of the record is
// present, so nothing of the previous local row survives the replacement.
template <class R>
DbRow overlay(const QString& id, const OJson& server) {
    DbRow row = blankRow<R>();
    row.insert(QStringLiteral("Id"), id);
    for (const auto& [key, v] : server.items()) {
        if (v.is_null() || v.is_object() || v.is_array()) continue;
        const auto it = row.find(QString::fromStdString(key));
        if (it != row.end()) *it = columnValue(v);
    }
    return row;
}

// Whether `pascal` turns the key into the name (an ASCII name), without making the new key.
bool keyBecomes(const std::string& key, std::string_view name) {
    if (key.empty() || static_cast<unsigned char>(key.front()) >= 0x80) return pascalKey(key) == name;
    if (key.size() != name.size()) return false;
    const char first = key.front() >= 'a' && key.front() <= 'z' ? char(key.front() - 'a' + 'A') : key.front();
    return first == name.front() && std::string_view(key).substr(1) == name.substr(1);
}

// What the `pascal` form of the object holds under the name: the value of the last key that
// becomes it, or nothing.
const OJson* pascalAt(const OJson& object, std::string_view name) {
    const OJson* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (keyBecomes(it.key(), name)) found = &it.value();
    return found;
}

QString textAt(const OJson& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? QString() : Js::textOf(*it);
}

// The list found under the key, or null when it is absent or null; anything but a list of objects
// fails the page.
const OJson* objectListOf(const OJson* found, const char* key) {
    if (found == nullptr || found->is_null()) return nullptr;
    if (!found->is_array()) throw JsTypeError(std::string("server row: ") + key + " is not a list");
    for (const OJson& e : *found)
        if (!e.is_object()) throw JsTypeError(std::string("server row: ") + key + " holds a non-object");
    return found;
}

const OJson* objectList(const OJson& object, const char* key) {
    const auto it = object.find(key);
    return objectListOf(it == object.end() ? nullptr : &*it, key);
}

template <class T, class Read>
QList<T> listAt(const OJson& object, const char* key, Read read) {
    QList<T> out;
    if (const OJson* list = objectList(object, key))
        for (const OJson& e : *list) out.append(read(e));
    return out;
}

// The record of a server row: its own defaults with only the server's id, the server's values over them.
template <class R>
R fromServer(const OJson& object, const QString& slug) {
    R r = R::fromRow(overlay<R>(textAt(object, "Id"), object));
    r.Scope = slug;
    r.Dirty = false;
    return r;
}

// `listAt` of the object's `pascal` form, read from the object as the server sent it.
template <class T, class Read>
QList<T> pascalListAt(const OJson& object, const char* key, Read read) {
    QList<T> out;
    if (const OJson* list = objectListOf(pascalAt(object, key), key))
        for (const OJson& e : *list) out.append(read(MedStore::pascal(e)));
    return out;
}

QList<OJson> pascalAll(const QList<OJson>& rows) {
    QList<OJson> out;
    out.reserve(rows.size());
    for (const OJson& r : rows) out.append(MedStore::pascal(r));
    return out;
}

// A row that is not an object, or has no id, would be stored as a blank record under the empty id:
// it is left out, and the page's skipped rows are logged once.
void logSkipped(qsizetype skipped, const char* what) {
    if (skipped == 0) return;
    const std::runtime_error why(std::to_string(skipped) + " " + what +
                                 " of the page skipped: not an object or without an id");
    Crash::log(std::make_exception_ptr(why), QStringLiteral("MedStore.Merge"));
}

QList<OJson> withIds(QList<OJson> objects, const char* what) {
    const qsizetype before = objects.size();
    objects.removeIf([](const OJson& o) { return textAt(o, "Id").isEmpty(); });
    logSkipped(before - objects.size(), what);
    return objects;
}

QStringList idsOf(const QList<OJson>& objects) {
    QStringList out;
    out.reserve(objects.size());
    for (const OJson& o : objects) out.append(textAt(o, "Id"));
    return out;
}

bool isDirty(const DbRow& stored) {
    return stored.value(QStringLiteral("Dirty")).toLongLong() == 1;
}

// The ids of the rows still dirty here, asked for 500 at a time; only those few rows come back.
QCoro::Task<QSet<QString>> dirtyIds(ClinicTx& tx, QString table, QStringList ids) {
    QSet<QString> out;
    for (qsizetype at = 0; at < ids.size(); at += ClinicDb::idChunk) {
        const QStringList chunk = ids.mid(at, ClinicDb::idChunk);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        QCoro::Task<QList<DbRow>> reading =
            tx.rows(QStringLiteral("SELECT Id FROM ") + table +
                        QStringLiteral(" WHERE Dirty = 1 AND Id IN (") + marks.join(u',') + u')',
                    QVariantList(chunk.cbegin(), chunk.cend()));
        for (const DbRow& r : co_await reading) out.insert(r.value(QStringLiteral("Id")).toString());
    }
    co_return out;
}

SqlStep upsertStep(const QString& table, const OrderedRow& row) {
    return ClinicDb::upsertStmt(table, row.toMap());
}

// The visits and tickets of the stored rows that have a payment waiting in the outbox; read only
// when a row holds a pending amount, which is rare.
QCoro::Task<QSet<QString>> payingIds(ClinicTx& tx, const QMap<QString, DbRow>& stored) {
    QSet<QString> out;
    const bool anyPending = std::any_of(stored.cbegin(), stored.cend(), [](const DbRow& row) {
        return row.value(QStringLiteral("PendingPaid")).toDouble() > 0;
    });
    if (!anyPending) co_return out;
    QCoro::Task<QList<DbRow>> reading = tx.rows(
        QStringLiteral("SELECT DISTINCT json_extract(PayloadJson, '$.VisitId') AS VisitId FROM PendingOp "
                       "WHERE Kind = 'pay' AND json_valid(PayloadJson)"));
    for (const DbRow& r : co_await reading) out.insert(r.value(QStringLiteral("VisitId")).toString());
    co_return out;
}

// The money state that only this device knows survives the server's copy of a clean row. While a
// payment waits in the outbox the server may already hold it (its reply was lost): its paid figure
// would then count that payment a second time beside the pending amount, so the stored figure stays
// until the payment's acknowledgement brings the server's.
template <class R>
void keepPay(R& r, const DbRow& stored, bool paying) {
    const auto at = [&stored](const char* column) { return stored.value(QString::fromLatin1(column)); };
    if (paying) r.Paid = at("Paid").toDouble();
    r.PendingPaid = at("PendingPaid").toDouble();
    r.BillQueued = at("BillQueued").toLongLong() == 1 && r.BillIid == 0;
    r.PayCover = at("PayCover").toString();
    r.PayManual = at("PayManual").toLongLong() == 1;
    r.PayEst = at("PayEst").isNull() ? -1 : at("PayEst").toDouble();
    if (r.BillIid <= 0) r.BillApproval = at("BillApproval").toString();
}

// Writes the clean visits or tickets of a page; returns the ids merged. `nested` reads the record's
// nested lists from its server object; a row that cannot be read goes to `aside`.
template <class R, class Nested>
QCoro::Task<QStringList> writeBills(ClinicTx& tx, QString table, QString slug, QList<OJson> objects,
                                    Nested nested, QList<SetAsideRow>& aside) {
    QCoro::Task<QMap<QString, DbRow>> reading = tx.rowsById(table, payColumns, idsOf(objects));
    const QMap<QString, DbRow> stored = co_await reading;
    QCoro::Task<QSet<QString>> finding = payingIds(tx, stored);
    const QSet<QString> paying = co_await finding;
    QList<SqlStep> steps;
    QStringList merged;
    for (const OJson& o : objects) {
        const QString id = textAt(o, "Id");
        const auto local = stored.constFind(id);
        if (local != stored.cend() && isDirty(*local)) continue;
        std::optional<R> read = set_aside::read<R>(o, aside, [&] {
            R r = fromServer<R>(o, slug);
            nested(r, o);
            return r;
        });
        if (!read) continue;
        R& r = *read;
        if (local != stored.cend()) keepPay(r, *local, paying.contains(id));
        r.pack();
        steps.append(upsertStep(table, r.toRow()));
        merged.append(id);
    }
    QCoro::Task<> writing = tx.runBatch(steps);
    co_await writing;
    co_return merged;
}

QString usedOf(const OJson& object) {
    const auto it = object.find("Used");
    if (it == object.end() || it->is_null()) return {};
    const QString text = it->is_array() ? jsontext::dump(*it) : Js::textOf(*it);
    return UsedItem::encode(UsedItem::parse(text));
}

// The replacement of each row of the page whose local copy is not dirty, in page order; a row that
// cannot be read goes to `aside`.
template <class T, class Adjust = void (*)(T&, const OJson&)>
QCoro::Task<QList<SqlStep>> cleanReplacements(
    ClinicTx& tx, QString table, const QList<OJson>& objects, QString slug, QList<SetAsideRow>& aside,
    Adjust adjust = [](T&, const OJson&) {}) {
    QCoro::Task<QSet<QString>> finding = dirtyIds(tx, table, idsOf(objects));
    const QSet<QString> dirty = co_await finding;
    QList<SqlStep> steps;
    for (const OJson& o : objects) {
        if (dirty.contains(textAt(o, "Id"))) continue;
        const std::optional<T> record = set_aside::read<T>(o, aside, [&] {
            T r = fromServer<T>(o, slug);
            adjust(r, o);
            return r;
        });
        if (record) steps.append(upsertStep(table, record->toRow()));
    }
    co_return steps;
}

// A server patient ready to be written: its id, the values of its row (in the order of
// med_store::_patientUpsertSql) and its identity documents.
struct PatientWrite {
    QString id;
    QVariantList row;
    QList<MedPatientIdent> idents;
    std::optional<SetAsideRow> aside;  // instead of the rest, for a row that cannot be read
};

// Texts in the engine's encoding, made where the page converts: the worker then only binds them.
QVariantList engineValues(QVariantList values) {
    for (QVariant& v : values) v = SqlText::of(v);
    return values;
}

// Where the column a server key names comes in a patient's values (the column its `pascal` form
// names), or -1. The columns' names start with an ASCII capital, so a key that starts with an
// ASCII character names a column only as the column's name or that name with a small first letter.
int patientColumnOfKey(const std::string& key) {
    static const std::unordered_map<std::string, int> byKey = [] {
        std::unordered_map<std::string, int> out;
        const QStringList& names = MedPatient::columns();
        for (int c = 0; c < int(names.size()); ++c) {
            std::string name = names[c].toStdString();
            out.emplace(name, c);
            name.front() = char(name.front() - 'A' + 'a');
            out.emplace(std::move(name), c);
        }
        return out;
    }();
    const bool ascii = !key.empty() && static_cast<unsigned char>(key.front()) < 0x80;
    const auto it = byKey.find(ascii ? key : pascalKey(key));
    return it == byKey.end() ? -1 : it->second;
}

// The values of a new patient with the server's id and plain values laid over them, read from the
// object as the server sent it as its `pascal` form would be: a later key that names the same
// column wins, and a null, list or object leaves the column as it was before the server's values.
QVariantList patientValuesOf(const QString& id, const OJson& server) {
    static const QVariantList blank = MedPatient().values();
    static const int idAt = int(MedPatient::columns().indexOf(QLatin1String("Id")));
    QVariantList values = blank;
    values[idAt] = id;
    for (auto item = server.begin(); item != server.end(); ++item) {
        const int at = patientColumnOfKey(item.key());
        if (at < 0) continue;
        const OJson& v = item.value();
        if (v.is_null() || v.is_object() || v.is_array())
            values[at] = at == idAt ? QVariant(id) : blank[at];
        else
            values[at] = columnValue(v);
    }
    return values;
}

// The server object's id, as the `pascal` form of the object holds it; empty for a non-object.
QString serverPatientId(const OJson& object) {
    const OJson* idValue = object.is_object() ? pascalAt(object, "Id") : nullptr;
    return idValue ? Js::textOf(*idValue) : QString();
}

// The nested lists of a server patient, read as its `pascal` form would be.
struct ServerPatientLists {
    QList<MedSafetyItem> safety;
    QList<MedPatientIdent> idents;
    QList<InsCover> covers;
};

ServerPatientLists serverPatientLists(const OJson& o, const QString& patientId) {
    ServerPatientLists out;
    out.safety =
        pascalListAt<MedSafetyItem>(o, "Safety", [](const OJson& e) { return MedSafetyItem::fromJson(e); });
    out.idents = pascalListAt<MedPatientIdent>(o, "Idents", [&patientId](const OJson& e) {
        MedPatientIdent d;
        d.Id = textAt(e, "Id");
        d.PatientId = patientId;
        d.Country = textAt(e, "Country");
        d.IdType = Js(e).i<int>(QStringLiteral("IdType"));
        d.Number = textAt(e, "Number");
        return d;
    });
    if (const OJson* covers = pascalAt(o, "Covers"); covers != nullptr && !covers->is_null()) {
        if (!covers->is_array()) throw JsTypeError("server row: Covers is not a list");
        for (const OJson& c : *covers)
            if (c.is_object()) out.covers.append(InsCover::fromJson(MedStore::pascal(c)));
    }
    return out;
}

const OJson& serverObjectOf(const OJson& row) {
    static const OJson noObject = OJson::object();
    return row.is_object() ? row : noObject;
}

// Where a column comes in the row values of `med_store::_patientUpsertSql`.
qsizetype patientColumnAt(const char* column) {
    return blankRow<MedPatient>().keys().indexOf(QLatin1String(column));
}

// The values `patientFromServer` then `toRow` would give, read from the row with the same checks
// and failures in the same order, but without making the record or its times.
PatientWrite patientWrite(const OJson& row, const QString& slug) {
    static const qsizetype scopeAt = patientColumnAt("Scope");
    static const qsizetype dirtyAt = patientColumnAt("Dirty");
    static const qsizetype safetyAt = patientColumnAt("SafetyJson");
    static const qsizetype coversAt = patientColumnAt("CoversJson");
    const OJson& o = serverObjectOf(row);
    const QString id = serverPatientId(o);
    QVariantList values = MedPatient::storedValuesOf(patientValuesOf(id, o));
    ServerPatientLists lists = serverPatientLists(o, id);
    values[scopeAt] = slug;
    values[dirtyAt] = QVariant(qlonglong(0));
    values[safetyAt] = MedPatient::safetyJsonOf(lists.safety);
    values[coversAt] = InsCover::jsonOf(lists.covers);
    return PatientWrite{id, engineValues(std::move(values)), std::move(lists.idents)};
}

// An identity document as stored, in the columns a merge writes.
struct StoredIdent {
    QString id;
    QString country;
    long long idType = 0;
    QString number;
};

// What a merge of patients reads before it writes: which of them are dirty here, and their stored
// identity rows by patient, each in the order of the table (rows whose patient row is gone are found
// as well: a merge replaces them too). Both come from one query per 500 patients, so one worker
// round trip serves a page.
struct PatientPreRead {
    QSet<QString> dirty;
    QHash<QString, QList<StoredIdent>> idents;
};

QCoro::Task<PatientPreRead> patientPreRead(ClinicTx& tx, QStringList ids) {
    PatientPreRead out;
    for (qsizetype at = 0; at < ids.size(); at += ClinicDb::idChunk) {
        const QStringList chunk = ids.mid(at, ClinicDb::idChunk);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        const QString in = marks.join(u',');
        const QVariantList once(chunk.cbegin(), chunk.cend());
        QCoro::Task<SqlResult> reading = tx.table(
            QStringLiteral(
                "SELECT 0, Id, NULL, NULL, NULL, NULL, 0 FROM MedPatient WHERE Dirty = 1 AND Id IN (") +
                in +
                QStringLiteral(") UNION ALL SELECT 1, PatientId, Id, Country, IdType, Number, rowid FROM "
                               "MedPatientIdent WHERE PatientId IN (") +
                in + QStringLiteral(") ORDER BY 1, 7"),
            once + once);
        const SqlResult found = co_await reading;
        for (const QVariantList& r : found.rows) {
            if (r[0].toLongLong() == 0)
                out.dirty.insert(r[1].toString());
            else
                out.idents[r[1].toString()].append(
                    StoredIdent{r[2].toString(), r[3].toString(), r[4].toLongLong(), r[5].toString()});
        }
    }
    co_return out;
}

// Whether writing the page's documents would leave the stored rows as they are: the same documents
// in the same order. Their rewrite is then left out; the patient's row is still replaced.
bool sameIdents(const QList<StoredIdent>& stored, const QList<MedPatientIdent>& page) {
    if (stored.size() != page.size()) return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const StoredIdent& s = stored[i];
        const MedPatientIdent& d = page[i];
        if (s.id != d.Id || s.country != d.Country || s.idType != d.IdType || s.number != d.Number)
            return false;
    }
    return true;
}

// Whether the same documents (by id, in the same order) are stored as the page gives: only their
// fields may differ.
bool sameIdentIds(const QList<StoredIdent>& stored, const QList<MedPatientIdent>& page) {
    if (stored.size() != page.size()) return false;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored[i].id != page[i].Id) return false;
    return true;
}

// Whether what was read before the page may stand for what its writes meet: not when a patient comes
// twice in the page (its later copy meets the documents of its earlier one), nor when a document id
// does (writing the page then moves that row from one patient to another). Every patient's documents
// are then written as the page gives them. Read from the server objects as the conversion reads them,
// so that the first patients are written while later ones still convert; the rows that are then
// skipped or set aside count as well, which can only turn a yes into a no.
bool preReadHolds(const QList<OJson>& rows, const QStringList& ids) {
    QSet<QString> patients;
    patients.reserve(ids.size());
    for (const QString& id : ids) {
        if (patients.contains(id)) return false;
        patients.insert(id);
    }
    QSet<QString> seen;
    seen.reserve(rows.size());
    try {
        for (const OJson& row : rows) {
            const OJson* idents = row.is_object() ? pascalAt(row, "Idents") : nullptr;
            if (idents == nullptr || !idents->is_array()) continue;
            for (const OJson& e : *idents) {
                if (!e.is_object()) continue;
                const OJson* idValue = pascalAt(e, "Id");
                const QString id = idValue ? Js::textOf(*idValue) : QString();
                if (seen.contains(id)) return false;
                seen.insert(id);
            }
        }
    } catch (const std::exception&) {
        // A document the conversion cannot read either: its patient is set aside, and the answer
        // that is always right stands.
        return false;
    }
    return true;
}

// The text of mergeIdentsClearSql for `count` ids.
QString mergeIdentsClearText(qsizetype count) {
    QString sql = QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?");
    if (count == 0) return sql;
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return sql + QStringLiteral(" OR Id IN (") + marks.join(u',') + u')';
}

// The delete that clears the way for a patient's documents: its own, and those of the `count` ids
// it is given wherever they are. A document the server moved from another patient is taken from
// there by this delete, which names that patient to the search index; replaced by the insert, it
// would leave no trace (a replace runs no delete trigger). The usual counts share their texts.
QString mergeIdentsClearSql(qsizetype count) {
    static const std::array<QString, 8> kept = [] {
        std::array<QString, 8> out;
        for (size_t n = 0; n < out.size(); ++n) out[n] = mergeIdentsClearText(qsizetype(n));
        return out;
    }();
    return count < qsizetype(kept.size()) ? kept[size_t(count)] : mergeIdentsClearText(count);
}

// The statements of a clean patient: its row, then its identity documents unless they may be kept.
// When only the fields of its stored documents changed, each is replaced by its id: that leaves the
// rows that deleting and inserting them would (each a new row, in page order), one statement fewer.
void appendPatientSteps(QList<SqlStep>& steps, const PatientWrite& w, const QList<StoredIdent>& stored,
                        bool preRead) {
    steps.append({med_store::_patientUpsertSql(), w.row});
    if (preRead && sameIdents(stored, w.idents)) return;
    if (!preRead || !sameIdentIds(stored, w.idents)) {
        QVariantList args{w.id};
        for (const MedPatientIdent& d : w.idents) args.append(d.Id);
        steps.append({mergeIdentsClearSql(w.idents.size()), args});
    }
    static const QString addIdent = QStringLiteral(
        "INSERT OR REPLACE INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES (?, ?, ?, ?, "
        "?)");
    for (const MedPatientIdent& d : w.idents)
        steps.append({addIdent, QVariantList{d.Id, d.PatientId, d.Country, qlonglong(d.IdType), d.Number}});
}

constexpr qsizetype mergeRowsPerJob = 125;

// The writes of a page, a slice of it per task in page order. Converting a server row to its record
// and columns is pure work that dominates a page, so the slices convert on background threads at
// once; each task keeps how its slice ended, so that every one is awaited.
std::vector<QCoro::Task<Settled<QList<PatientWrite>>>> patientWrites(QList<OJson> rows, QString slug) {
    std::vector<QCoro::Task<QList<PatientWrite>>> jobs = sliced_jobs::start<PatientWrite>(
        rows.size(), mergeRowsPerJob, [rows, slug](qsizetype from, qsizetype to) {
            QList<PatientWrite> out;
            out.reserve(to - from);
            for (qsizetype i = from; i < to; ++i) {
                QList<SetAsideRow> aside;
                std::optional<PatientWrite> w = set_aside::read<PatientWrite>(
                    rows[i], aside, [&] { return patientWrite(rows[i], slug); });
                out.append(w ? std::move(*w) : PatientWrite{{}, {}, {}, aside.front()});
            }
            return out;
        });
    std::vector<QCoro::Task<Settled<QList<PatientWrite>>>> out;
    out.reserve(jobs.size());
    for (QCoro::Task<QList<PatientWrite>>& job : jobs) out.push_back(settle(std::move(job)));
    return out;
}

// Awaits every slice not yet taken, from `next` on; the first failure of them in page order, if any.
QCoro::Task<Settled<>> mergeSettleRest(std::vector<QCoro::Task<Settled<QList<PatientWrite>>>>& slices,
                                       size_t next) {
    std::exception_ptr failure;
    for (; next < slices.size(); ++next) {
        const Settled<QList<PatientWrite>> slice = co_await slices[next];
        if (!failure) failure = slice.failure;
    }
    co_return Settled<>{failure};
}

}  // namespace

OJson MedStore::pascal(const OJson& object) {
    OJson out = OJson::object();
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) out[pascalKey(key)] = pascalValue(value);
    return out;
}

MedPatient MedStore::patientFromServer(const OJson& object) {
    // Read as its `pascal` form would be, without copying the whole row: only the small nested
    // objects are copied in that form.
    const OJson& o = serverObjectOf(object);
    MedPatient p = MedPatient::fromValues(patientValuesOf(serverPatientId(o), o));
    p.Dirty = false;
    ServerPatientLists lists = serverPatientLists(o, p.Id);
    p.Safety = std::move(lists.safety);
    p.Idents = std::move(lists.idents);
    p.SafetyJson = MedPatient::safetyJsonOf(p.Safety);
    p.Covers = std::move(lists.covers);
    p.CoversJson = InsCover::jsonOf(p.Covers);
    return p;
}

QCoro::Task<> MedStore::applyServer(QString slug, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    // The page converts on background threads while its stored state is read: the ids it needs
    // are the ones the conversion reads, taken straight from the server objects.
    std::vector<QCoro::Task<Settled<QList<PatientWrite>>>> slices = patientWrites(rows, slug);
    QStringList ids;
    ids.reserve(rows.size());
    // Read through a const view: the page is shared with the caller, and a detach would copy it.
    for (const OJson& r : std::as_const(rows))
        if (QString id = serverPatientId(r); !id.isEmpty()) ids.append(std::move(id));
    // The slices taken so far, and the first failure to convert among them.
    size_t taken = 0;
    std::exception_ptr convertFailure;
    std::exception_ptr writeFailure;
    if (!ids.isEmpty()) {
        try {
            QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
            const std::shared_ptr<ClinicDb> db = co_await opening;
            QCoro::Task<> merging = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
                QCoro::Task<PatientPreRead> reading = patientPreRead(tx, ids);
                // Checked while the worker reads.
                const bool preRead = preReadHolds(std::as_const(rows), ids);
                const PatientPreRead read = co_await reading;
                // Each slice is written as soon as it is converted, while the later ones still
                // convert. The first failure fails the page (and every later statement of it): no
                // savepoint is needed.
                std::vector<QCoro::Task<Settled<>>> writes;
                writes.reserve(slices.size() + 1);
                QList<SetAsideRow> aside;
                QStringList merged;
                merged.reserve(ids.size());
                while (taken < slices.size()) {
                    Settled<QList<PatientWrite>> slice = co_await slices[taken++];
                    if (!slice) {
                        convertFailure = slice.failure;
                        break;
                    }
                    QList<SqlStep> steps;
                    steps.reserve(slice.value->size() * 3);
                    for (const PatientWrite& w : std::as_const(*slice.value)) {
                        if (w.aside) aside.append(*w.aside);
                        if (w.id.isEmpty() || read.dirty.contains(w.id)) continue;
                        appendPatientSteps(steps, w, read.idents.value(w.id), preRead);
                        merged.append(w.id);
                    }
                    // Only the steps share the slice's values from here on: the worker frees them.
                    slice.value.reset();
                    writes.push_back(settle(tx.runSteps(std::move(steps))));
                }
                if (!convertFailure)
                    writes.push_back(
                        settle(tx.runSteps(set_aside::steps(slug, QStringLiteral("patients"), aside, ids))));
                // The re-estimate's reads go to the worker right behind the writes.
                std::optional<QCoro::Task<Settled<>>> pricing;
                if (!convertFailure && !merged.isEmpty())
                    pricing.emplace(settle(med_store::_repriceIn(tx, QStringLiteral("PatientId"), merged)));
                std::exception_ptr failure;
                for (QCoro::Task<Settled<>>& writing : writes) {
                    const Settled<> wrote = co_await writing;
                    if (!failure) failure = wrote.failure;
                }
                if (pricing) {
                    const Settled<> priced = co_await *pricing;
                    if (!failure) failure = priced.failure;
                }
                // A failure to convert comes first, as it was found first; the page is undone.
                if (convertFailure) std::rethrow_exception(convertFailure);
                if (failure) std::rethrow_exception(failure);
            });
            co_await merging;
        } catch (...) {
            writeFailure = std::current_exception();
        }
    }
    // Every slice ends before the page does, and a failure to convert (other than a row's, which is
    // set aside) comes first.
    QCoro::Task<Settled<>> settling = mergeSettleRest(slices, taken);
    const Settled<> rest = co_await settling;
    if (!convertFailure) convertFailure = rest.failure;
    if (convertFailure) std::rethrow_exception(convertFailure);
    logSkipped(rows.size() - ids.size(), "patients");
    if (writeFailure) std::rethrow_exception(writeFailure);
}

QCoro::Task<> MedStore::applyServerVisits(QString slug, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    const QList<OJson> objects = withIds(pascalAll(rows), "visits");
    if (objects.isEmpty()) co_return;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> merging = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QList<SetAsideRow> aside;
        QCoro::Task<QStringList> writing = writeBills<MedVisit>(
            tx, QStringLiteral("MedVisit"), slug, objects,
            [](MedVisit& v, const OJson& o) {
                v.Dx = listAt<MedDx>(o, "Dx", [](const OJson& e) { return MedDx::fromJson(e); });
                const auto rx = o.find("Rx");
                v.Rx = rx != o.end() && rx->is_object() ? std::optional<MedRx>(MedRx::fromJson(*rx))
                                                        : std::nullopt;
                v.Charges =
                    listAt<MedCharge>(o, "Charges", [](const OJson& e) { return MedCharge::fromJson(e); });
            },
            aside);
        const QStringList merged = co_await writing;
        QCoro::Task<> keepingAside =
            tx.runBatch(set_aside::steps(slug, QStringLiteral("visits"), aside, idsOf(objects)));
        co_await keepingAside;
        if (merged.isEmpty()) co_return;
        QCoro::Task<> pricing = med_store::_repriceIn(tx, QStringLiteral("Id"), merged);
        co_await pricing;
    });
    co_await merging;
}

QCoro::Task<> MedStore::applyServerAppts(QString slug, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    const QList<OJson> objects = withIds(pascalAll(rows), "appointments");
    if (objects.isEmpty()) co_return;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> merging = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QList<SetAsideRow> aside;
        QCoro::Task<QStringList> writing = writeBills<MedAppt>(
            tx, QStringLiteral("MedAppt"), slug, objects,
            [](MedAppt& a, const OJson& o) {
                a.Charges =
                    listAt<MedCharge>(o, "Charges", [](const OJson& e) { return MedCharge::fromJson(e); });
            },
            aside);
        const QStringList merged = co_await writing;
        QCoro::Task<> keepingAside =
            tx.runBatch(set_aside::steps(slug, QStringLiteral("appointments"), aside, idsOf(objects)));
        co_await keepingAside;
        if (merged.isEmpty()) co_return;
        // Results may have arrived before their tickets.
        QList<SqlStep> marks;
        for (qsizetype at = 0; at < merged.size(); at += hasResultSlice) {
            const QStringList slice = merged.mid(at, hasResultSlice);
            QStringList holes;
            holes.fill(QStringLiteral("?"), slice.size());
            marks.append(
                {QStringLiteral("UPDATE MedAppt SET HasResult = 1 WHERE HasResult = 0 AND Id IN (") +
                     holes.join(u',') +
                     QStringLiteral(") AND EXISTS (SELECT 1 FROM MedResult r WHERE r.ApptId = MedAppt.Id)"),
                 QVariantList(slice.cbegin(), slice.cend())});
        }
        QCoro::Task<> marking = tx.runBatch(marks);
        co_await marking;
        QCoro::Task<> pricing = med_store::_repriceIn(tx, QStringLiteral("Id"), merged);
        co_await pricing;
    });
    co_await merging;
}

QCoro::Task<> MedStore::applyServerAttachments(QString slug, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    const QList<OJson> objects = withIds(pascalAll(rows), "attachments");
    if (objects.isEmpty()) co_return;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> merging = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QList<SetAsideRow> aside;
        QCoro::Task<QList<SqlStep>> replacing =
            cleanReplacements<MedAttachment>(tx, QStringLiteral("MedAttachment"), objects, slug, aside);
        QList<SqlStep> steps = co_await replacing;
        steps.append(set_aside::steps(slug, QStringLiteral("attachments"), aside, idsOf(objects)));
        QCoro::Task<> writing = tx.runBatch(steps);
        co_await writing;
    });
    co_await merging;
}

QCoro::Task<> MedStore::applyServerResults(QString slug, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    const QList<OJson> objects = withIds(pascalAll(rows), "results");
    if (objects.isEmpty()) co_return;
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> merging = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QList<SetAsideRow> aside;
        QCoro::Task<QList<SqlStep>> replacing =
            cleanReplacements<MedResult>(tx, QStringLiteral("MedResult"), objects, slug, aside,
                                         [](MedResult& r, const OJson& o) { r.Used = usedOf(o); });
        QList<SqlStep> steps = co_await replacing;
        steps.append(set_aside::steps(slug, QStringLiteral("results"), aside, idsOf(objects)));
        // Every ticket of the page's results, a dirty one too, shows that it has a result.
        QSet<QString> seen;
        for (const OJson& o : objects) {
            const QString appt = textAt(o, "ApptId");
            if (appt.isEmpty() || seen.contains(appt)) continue;
            seen.insert(appt);
            steps.append({QStringLiteral("UPDATE MedAppt SET HasResult = 1 WHERE Id = ? AND HasResult = 0"),
                          QVariantList{appt}});
        }
        QCoro::Task<> writing = tx.runBatch(steps);
        co_await writing;
    });
    co_await merging;
}

QCoro::Task<> MedStore::resetForFullPull(QString slug) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    const QVariantList args{slug};
    QList<SqlStep> steps{
        {QStringLiteral(
             "DELETE FROM MedVisit WHERE Scope = ? AND Dirty = 0 AND PendingPaid = 0 AND BillQueued = 0"),
         args},
        {QStringLiteral(
             "DELETE FROM MedAppt WHERE Scope = ? AND Dirty = 0 AND PendingPaid = 0 AND BillQueued = 0"),
         args},
        {QStringLiteral("DELETE FROM MedAttachment WHERE Scope = ? AND Dirty = 0"), args},
        {QStringLiteral("DELETE FROM MedResult WHERE Scope = ? AND Dirty = 0"), args},
        // Patients that kept rows of any clinic still refer to stay, so those rows keep their names.
        {QStringLiteral(
             "DELETE FROM MedPatient WHERE Scope = ? AND Dirty = 0 AND Id NOT IN (SELECT PatientId FROM "
             "MedVisit) AND Id NOT IN (SELECT PatientId FROM MedAppt WHERE PatientId IS NOT NULL) AND "
             "Id NOT IN (SELECT PatientId FROM MedAttachment)"),
         args},
        {QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId NOT IN (SELECT Id FROM MedPatient)"),
         {}},
    };
    for (const char* table : {"MedPatient", "MedVisit", "MedAttachment", "MedAppt", "MedResult"})
        steps.append({QStringLiteral("UPDATE ") + QLatin1String(table) +
                          QStringLiteral(" SET ServerStamp = 0 WHERE Scope = ?"),
                      args});
    // One batch is one transaction: all of the reset or none of it.
    QCoro::Task<> resetting = db->runBatch(steps);
    co_await resetting;
}
