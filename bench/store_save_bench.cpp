// A patient save through the store (row, two identity rows, outbox entry, re-estimate reads, one
// transaction on the worker) against the limit: the same statements on a second raw SQLCipher
// connection with the same key and sync setting, prepared once, the patient bound into them by a
// hand-written loop inside the timed region, in one transaction.
#include <QUuid>
#include <algorithm>
#include <vector>

#include "bench_env.h"
#include "core/rules/med_id_rules.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/records/json_text.h"
#include "data/records/med_row.h"
#include "data/store/med_store.h"
#include "raw_sqlcipher.h"

namespace {

// The outbox rows store this whole text as their Scope, while the patient row stores just the part
// before the colon, "clinic-a". RawSave::run() has to keep the two apart, or the comparison with
// the store's rows fails.
const QString owner = QStringLiteral("clinic-a:omar");

// The same n gives the same patient, which the check before the timed loop relies on; a different
// n gives other numbers of the same length. For n = 42 the phone is 0944100042, the national
// number 01020300042 and the passport N0000042.
MedPatient patient(int n) {
    MedPatient p;
    p.Name = QString::fromUtf8("محمد أحمد الخطيب");
    p.NameEn = QStringLiteral("Mohammad Ahmad Al-Khatib");
    p.FatherName = QString::fromUtf8("أحمد");
    p.Phone = QStringLiteral("09441%1").arg(n, 5, 10, QLatin1Char('0'));
    p.Gender = 1;
    p.City = QString::fromUtf8("دمشق");
    p.Safety = {MedSafetyItem{1, QString::fromUtf8("بنسلين"), QString()}};
    MedPatientIdent national;
    national.Country = QStringLiteral("SY");
    national.IdType = 1;
    national.Number = QStringLiteral("010203%1").arg(n, 5, 10, QLatin1Char('0'));
    MedPatientIdent passport = national;
    passport.IdType = 2;
    passport.Number = QStringLiteral("N%1").arg(n, 7, 10, QLatin1Char('0'));
    p.Idents = {national, passport};
    return p;
}

// Table and column names cannot be bound as SQL parameters, so they are spliced into the text and
// the patient id is the one value left to bind. The date column is read under the common name At,
// which gives visits and appointments the same result columns. A row without charges is still read
// while it holds an estimate or a cover.
QString openBills(const QString& table, const QString& at) {
    return QStringLiteral("SELECT Id, PatientId, ") + at +
           QStringLiteral(" AS At, ChargesJson, PayCover, PayManual, PayEst FROM ") + table +
           QStringLiteral(
               " WHERE BillIid <= 0 AND BillQueued = 0 AND (ChargesJson <> '[]' OR PayEst <> -1 OR "
               "PayCover <> '') AND (PatientId = ?) ORDER BY rowid");
}

// SQLITE_STATIC tells SQLite to keep the pointer without copying, so the string has to stay alive
// and unchanged until the statement has been stepped. The length is in bytes, two for each UTF-16
// unit: a text of 10 units is passed as 20.
void bindText(sqlite3_stmt* stmt, int at, const QString& text) {
    sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
}

// A missing value becomes SQL NULL, while a present one goes through bindText() even when its text
// is empty. The lifetime rule of bindText() holds here too, as the pointer is taken from the
// string inside the optional.
void bindTextOrNull(sqlite3_stmt* stmt, int at, const std::optional<QString>& text) {
    if (text)
        bindText(stmt, at, *text);
    else
        sqlite3_bind_null(stmt, at);
}

// The patient's stored columns, named once so that a save binds by index.
enum class SaveColumn {
    // The order must be that of the name list in the RawSave constructor, because a name's index
    // there is cast to this type: Address is 0, City is 3 and UpdatedAt is 26. A column added to
    // one list has to go to the same place in the other.
    Address,
    BirthDate,
    BloodType,
    City,
    Country,
    CoversJson,
    CreatedAt,
    Dirty,
    FatherName,
    FileNo,
    Gender,
    GuardianId,
    GuardianRelation,
    Id,
    IsDeceased,
    MotherName,
    Name,
    NameEn,
    Notes,
    Phone,
    Phone2,
    Region,
    RegistryState,
    SafetyJson,
    Scope,
    ServerStamp,
    UpdatedAt
};

// A save written by hand on the raw connection, timed with its conversion: the store's statements,
// the patient's members bound straight into them by column index, its new ids, its safety list and
// its outbox payload made as the save makes them.
class RawSave {
  public:
    // Prepares each statement once, leaving run() to bind and step. The connection is not kept, so
    // run() is handed it again for begin and commit. The upsert is missing from the initializer
    // list because its text depends on the columns of a patient row, which the body works out
    // first.
    RawSave(raw_sqlcipher::Db& db)
        : dropIdents_(db.prepare(QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?"))),
          addIdent_(db.prepare(QStringLiteral(
              "INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES (?, "
              "?, ?, ?, ?)"))),
          dropOp_(db.prepare(
              QStringLiteral("DELETE FROM PendingOp WHERE Scope = ? AND Kind = ? AND RecordId = ?"))),
          addOp_(db.prepare(
              QStringLiteral("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, "
                             "Attempts, LastError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))),
          visits_(db.prepare(openBills("MedVisit", "VisitDate"))),
          tickets_(db.prepare(openBills("MedAppt", "StartAt"))) {
        // An empty patient is enough here, as just the column names matter. The same map gives
        // both the upsert text and the order of columns_, so the parameters and the members bound
        // to them follow one order.
        const DbRow blank = MedPatient().toRow().toMap();
        upsert_ = db.prepare(ClinicDb::upsertStmt(QStringLiteral("MedPatient"), blank).first);
        static const QStringList known{"Address",
                                       "BirthDate",
                                       "BloodType",
                                       "City",
                                       "Country",
                                       "CoversJson",
                                       "CreatedAt",
                                       "Dirty",
                                       "FatherName",
                                       "FileNo",
                                       "Gender",
                                       "GuardianId",
                                       "GuardianRelation",
                                       "Id",
                                       "IsDeceased",
                                       "MotherName",
                                       "Name",
                                       "NameEn",
                                       "Notes",
                                       "Phone",
                                       "Phone2",
                                       "Region",
                                       "RegistryState",
                                       "SafetyJson",
                                       "Scope",
                                       "ServerStamp",
                                       "UpdatedAt"};
        for (const QString& c : blank.keys()) {
            const qsizetype at = known.indexOf(c);
            // A patient column missing from the list stops the benchmark here, rather than leaving
            // a parameter unbound and timing a save that writes less than the store does.
            if (at < 0) throw std::runtime_error("the raw save does not know the column " + c.toStdString());
            columns_.push_back(SaveColumn(at));
        }
    }

    // Changes p as it goes: it gets a new id, scope, safety text and identity ids, so each call
    // inserts a new patient. Conversion comes before begin(), which keeps the transaction down to
    // the statements, yet it still counts in the caller's timing. The identities need p.Id, and
    // the payload is taken last so that it sees the values set before it.
    void run(raw_sqlcipher::Db& db, MedPatient& p) {
        // One time text serves CreatedAt and UpdatedAt of the patient and CreatedAt of the outbox
        // entry. It is a local of run() because the bound statements point into it until they are
        // stepped.
        const QString now = rowwrite::time(QDateTime::currentDateTime()).toString();
        p.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        p.Scope = QStringLiteral("clinic-a");
        p.Dirty = true;
        OJson safety = OJson::array();
        for (const MedSafetyItem& item : p.Safety)
            safety.push_back(OJson{
                {"Kind", item.Kind}, {"Text", item.Text.toStdString()}, {"Code", item.Code.toStdString()}});
        p.SafetyJson = QString::fromStdString(safety.dump(-1, ' ', false, OJson::error_handler_t::replace));
        for (MedPatientIdent& d : p.Idents) {
            d.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            d.PatientId = p.Id;
            d.Number = MedIdRules::normalize(d.Number);
        }
        const QString payload = jsontext::dump(p.payload(false));

        db.begin();
        sqlite3_stmt* row = upsert_->handle();
        // SQLite numbers parameters from 1 while columns_ counts from 0, hence the + 1.
        for (size_t c = 0; c < columns_.size(); ++c) bindMember(row, int(c) + 1, columns_[c], p, now);
        upsert_->step();
        // With an id made a moment ago this deletes nothing. It runs because the store's save has
        // the same statement, and the baseline has to pay for it as well.
        bindText(dropIdents_->handle(), 1, p.Id);
        dropIdents_->step();
        for (const MedPatientIdent& d : p.Idents) {
            // One prepared statement serves each identity in turn, two for the patients made here.
            // SQLite refuses to bind to a statement that is still running, so this relies on
            // step() leaving it reset.
            sqlite3_stmt* ident = addIdent_->handle();
            bindText(ident, 1, d.Id);
            bindText(ident, 2, p.Id);
            bindText(ident, 3, d.Country);
            sqlite3_bind_int64(ident, 4, d.IdType);
            bindText(ident, 5, d.Number);
            addIdent_->step();
        }
        const QString kind = QStringLiteral("patient");
        // Deleting before inserting leaves one outbox entry per owner, kind and record, however
        // often a record is saved.
        bindText(dropOp_->handle(), 1, owner);
        bindText(dropOp_->handle(), 2, kind);
        bindText(dropOp_->handle(), 3, p.Id);
        dropOp_->step();
        // The eight positions follow the column list of the INSERT in the constructor; the last
        // two are Attempts, starting at 0, and LastError, starting as NULL.
        sqlite3_stmt* op = addOp_->handle();
        bindText(op, 1, owner);
        bindText(op, 2, kind);
        bindText(op, 3, p.Id);
        bindText(op, 4, payload);
        bindText(op, 5, p.Name);
        bindText(op, 6, now);
        sqlite3_bind_int64(op, 7, 0);
        sqlite3_bind_null(op, 8);
        addOp_->step();
        // A patient with a new id has no visits or appointments yet, so both reads find nothing;
        // what they add to the time is the cost of running the queries within the transaction.
        for (raw_sqlcipher::Statement* reading : {visits_.get(), tickets_.get()}) {
            bindText(reading->handle(), 1, p.Id);
            reading->step();
        }
        db.commit();
    }

  private:
    // The member of the column, bound as the store stores it.
    static void bindMember(sqlite3_stmt* s, int at, SaveColumn column, const MedPatient& p,
                           const QString& now) {
        const auto text = [&](const QString& v) { bindText(s, at, v); };
        const auto integer = [&](long long v) { sqlite3_bind_int64(s, at, v); };
        using C = SaveColumn;
        // There is no default branch, so a compiler that warns about unhandled enumerators can
        // point at a column added without a case. Such a column would otherwise be passed over
        // with nothing bound to it.
        switch (column) {
            case C::Address:
                return text(p.Address);
            case C::BirthDate:
                return bindTextOrNull(
                    s, at,
                    p.BirthDate ? std::optional(rowwrite::time(p.BirthDate).toString()) : std::nullopt);
            case C::BloodType:
                return text(p.BloodType);
            case C::City:
                return text(p.City);
            case C::Country:
                return text(p.Country);
            case C::CoversJson:
                return text(p.CoversJson);
            // Both columns take the time of this save; whatever times p carries are ignored.
            case C::CreatedAt:
            case C::UpdatedAt:
                return text(now);
            case C::Dirty:
                return integer(1);
            case C::FatherName:
                return text(p.FatherName);
            case C::FileNo:
                return integer(p.FileNo);
            case C::Gender:
                return integer(p.Gender);
            case C::GuardianId:
                return bindTextOrNull(s, at, p.GuardianId);
            case C::GuardianRelation:
                return text(p.GuardianRelation);
            case C::Id:
                return text(p.Id);
            case C::IsDeceased:
                return integer(p.IsDeceased ? 1 : 0);
            case C::MotherName:
                return text(p.MotherName);
            case C::Name:
                return text(p.Name);
            case C::NameEn:
                return text(p.NameEn);
            case C::Notes:
                return text(p.Notes);
            case C::Phone:
                return text(p.Phone);
            case C::Phone2:
                return text(p.Phone2);
            case C::Region:
                return text(p.Region);
            case C::RegistryState:
                return integer(p.RegistryState);
            case C::SafetyJson:
                return text(p.SafetyJson);
            case C::Scope:
                return text(p.Scope);
            case C::ServerStamp:
                return integer(p.ServerStamp);
        }
    }

    // The statements belong to this object, and SQLite wants them finalized before their
    // connection closes. An instance therefore has to be destroyed before the Db it was prepared
    // on.
    std::unique_ptr<raw_sqlcipher::Statement> upsert_, dropIdents_, addIdent_, dropOp_, addOp_, visits_,
        tickets_;
    // The entry at index i says which member goes into parameter i + 1 of the upsert.
    std::vector<SaveColumn> columns_;
};

// A saved patient's row, identity rows and outbox entry, without what differs between two saves of
// the same patient (ids, times); the payload by its length, as it holds the ids.
QList<QVariantList> stored(ClinicDb& db, const QString& id) {
    // The result is one flat list: the patient row, then the identities in insertion order, then
    // the outbox entries. Comparing two such lists therefore also catches a missing, extra or
    // reordered row.
    const QString row = QStringLiteral("SELECT * FROM MedPatient WHERE Id = ?");
    QList<QVariantList> out;
    for (DbRow r : QCoro::waitFor(db.rows(row, {id}))) {
        for (const char* c : {"Id", "CreatedAt", "UpdatedAt"}) r.remove(QLatin1String(c));
        out.append(r.values());
    }
    for (const DbRow& r : QCoro::waitFor(db.rows(
             QStringLiteral(
                 "SELECT Country, IdType, Number FROM MedPatientIdent WHERE PatientId = ? ORDER BY rowid"),
             {id})))
        out.append(r.values());
    // The length can be compared because an id from QUuid without braces has 36 characters
    // whatever its value. Two payloads of equal length but different content would pass as the
    // same.
    for (const DbRow& r : QCoro::waitFor(db.rows(
             QStringLiteral("SELECT Scope, Kind, length(PayloadJson), Descr, Attempts, LastError FROM "
                            "PendingOp WHERE RecordId = ?"),
             {id})))
        out.append(r.values());
    return out;
}

void BM_SavePatientVsRawSqlcipher(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    // Opened after the store has opened the same file, since SQLite can prepare the statements of
    // RawSave only against tables that exist. It is declared before bare, so it is destroyed after
    // it.
    raw_sqlcipher::Db raw(db->path(), QCoro::waitFor(Secrets::getOrCreateKey(QStringLiteral("db-key"))),
                          raw_sqlcipher::durabilityOf(*db));
    MedPatient first = patient(0);
    QCoro::waitFor(MedStore::save(first));
    RawSave bare(raw);
    // The raw save must write what the store writes, but for the new ids and times.
    MedPatient twin = patient(0);
    bare.run(raw, twin);
    // Both patients come from patient(0), so a difference can only stem from the way they were
    // saved. Checking before the loop means that a wrong baseline produces no ratio at all.
    if (stored(*db, first.Id) != stored(*db, twin.Id)) {
        state.SkipWithError("the raw save wrote other values than the store");
        return;
    }

    std::vector<double> ratios;
    double ours = 0;
    double plain = 0;
    int n = 0;
    for (auto _ : state) {
        // The store saves the odd numbers and the raw connection the even ones, in turn, so both
        // work on a database of nearly the same size. Number 0 was used by the check and does not
        // come again. The patients are built outside the timed regions.
        MedPatient p = patient(++n);
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::save(p)); });
        state.SetIterationTime(t);
        MedPatient q = patient(++n);
        const double b = bench_env::seconds([&] { bare.run(raw, q); });
        ours += t;
        plain += b;
        // A ratio per pair compares two saves made right after each other, so a slow spell of the
        // machine tends to hit both sides of it.
        ratios.push_back(t / b);
    }
    QCoro::waitFor(LocalStore::close());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / plain;
    // The picks by position need the sorted list. With 300 pairs they are the entries at index 150
    // and 270. A single very slow save can move the ratio of the sums above, but hardly this
    // median.
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios[ratios.size() * 9 / 10];
    // The mean raw save, turned from seconds into microseconds.
    state.counters["raw_us"] = plain / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_SavePatientVsRawSqlcipher)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
