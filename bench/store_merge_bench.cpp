// Merging one page of 500 server patients (one identity document and one safety item each) through
// the store (key case, conversion, dirty lookup, one batch, re-estimate reads, one transaction on the
// worker) against the limit: the same statements on a second raw SQLCipher connection with the same
// key and sync setting, prepared once, the parsed page bound into them by a hand-written loop inside
// the timed region, in one transaction. Both sides replace rows that exist, as a repeated page does,
// and leave unchanged identity rows alone; in the second case every identity document of the page
// has changed since the last merge.
#include <QUuid>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/store/med_store.h"
#include "raw_sqlcipher.h"

namespace {

const QString owner = QStringLiteral("clinic-a:omar");
const QString slug = QStringLiteral("clinic-a");
constexpr int pageSize = 500;

// One patient as the change feed sends it.
OJson serverPatient(int n) {
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string num = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')).toStdString();
    OJson p = OJson::object();
    p["id"] = id;
    p["fileNo"] = n;
    p["name"] = "محمد أحمد الخطيب";
    p["nameEn"] = "Mohammad Ahmad Al-Khatib";
    p["fatherName"] = "أحمد";
    p["motherName"] = "سعاد";
    p["gender"] = 1;
    p["birthDate"] = "1984-06-12T00:00:00";
    p["phone"] = "09441" + num;
    p["phone2"] = "";
    p["country"] = "SY";
    p["city"] = "دمشق";
    p["region"] = "";
    p["address"] = "";
    p["bloodType"] = "A+";
    p["guardianId"] = nullptr;
    p["guardianRelation"] = "";
    p["isDeceased"] = false;
    p["notes"] = "";
    p["registryState"] = 1;
    p["createdAt"] = "2026-01-10T09:30:00";
    p["updatedAt"] = "2026-02-01T11:00:00";
    p["serverStamp"] = 1000 + n;
    p["idents"] = OJson::array({{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                 {"country", "SY"},
                                 {"idType", 1},
                                 {"number", "010203" + num}}});
    p["safety"] = OJson::array({{{"kind", 1}, {"text", "بنسلين"}, {"code", "Z88.0"}}});
    p["covers"] = OJson::array();
    return p;
}

QString marks(qsizetype n) {
    QStringList out;
    out.fill(QStringLiteral("?"), n);
    return out.join(u',');
}

// The open-bill reads of the re-estimate for a slice of patient ids, as the store sends them.
QString openBills(const QString& table, const QString& at, qsizetype n) {
    return QStringLiteral("SELECT Id, PatientId, ") + at +
           QStringLiteral(" AS At, ChargesJson, PayCover, PayManual, PayEst FROM ") + table +
           QStringLiteral(
               " WHERE BillIid <= 0 AND BillQueued = 0 AND (ChargesJson <> '[]' OR PayEst <> -1 OR "
               "PayCover <> '') AND (PatientId IN (") +
           marks(n) + QStringLiteral(")) ORDER BY rowid");
}

// An identity document as the raw merge reads and compares it.
struct RawIdent {
    std::string id, country, number;
    long long idType = 0;
    bool operator==(const RawIdent&) const = default;
};

std::string columnText(sqlite3_stmt* stmt, int c) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, c))) : std::string();
}

void bindText(sqlite3_stmt* stmt, int at, const std::string& text) {
    sqlite3_bind_text64(stmt, at, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// A scalar of the server's JSON as the column's value; false for a null, list or object.
bool bindScalar(sqlite3_stmt* stmt, int at, const OJson& v) {
    if (v.is_string())
        bindText(stmt, at, v.get_ref<const std::string&>());
    else if (v.is_boolean())
        sqlite3_bind_int64(stmt, at, v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer())
        sqlite3_bind_int64(stmt, at, v.get<long long>());
    else if (v.is_number_float())
        sqlite3_bind_double(stmt, at, v.get<double>());
    else
        return false;
    return true;
}

const OJson* memberAt(const OJson& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The page's merge written by hand on the raw connection, timed with its conversion: the store's
// statements (the dirty and identity pre-read, the rows, the identity rows only where they changed,
// the re-estimate reads), with the page's parsed JSON bound straight into them by column index.
class RawMerge {
  public:
    RawMerge(raw_sqlcipher::Db& db, qsizetype pageSize) : db_(db) {
        const DbRow blank = MedPatient().toRow().toMap();
        const auto [upsertSql, blankValues] = ClinicDb::upsertStmt(QStringLiteral("MedPatient"), blank);
        upsert_ = db.prepare(upsertSql);
        blank_ = raw_sqlcipher::convert(blankValues);
        const QStringList columns = blank.keys();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            QString camel = columns[c];
            camel[0] = camel[0].toLower();
            columnOfKey_.emplace(camel.toStdString(), int(c));
            columnOfKey_.emplace(columns[c].toStdString(), int(c));
        }
        idAt_ = int(columns.indexOf(QStringLiteral("Id")));
        scopeAt_ = int(columns.indexOf(QStringLiteral("Scope")));
        dirtyAt_ = int(columns.indexOf(QStringLiteral("Dirty")));
        safetyAt_ = int(columns.indexOf(QStringLiteral("SafetyJson")));
        const QString in = marks(pageSize);
        preRead_ = db.prepare(
            QStringLiteral(
                "SELECT 0, Id, NULL, NULL, NULL, NULL, 0 FROM MedPatient WHERE Dirty = 1 AND Id IN (") +
            in +
            QStringLiteral(") UNION ALL SELECT 1, PatientId, Id, Country, IdType, Number, rowid FROM "
                           "MedPatientIdent WHERE PatientId IN (") +
            in + QStringLiteral(") ORDER BY 1, 7"));
        addIdent_ = db.prepare(
            QStringLiteral("INSERT OR REPLACE INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                           "VALUES (?, ?, ?, ?, ?)"));
        for (qsizetype at = 0; at < pageSize; at += 400) {
            const qsizetype n = std::min<qsizetype>(400, pageSize - at);
            visits_.push_back(db.prepare(openBills("MedVisit", "VisitDate", n)));
            tickets_.push_back(db.prepare(openBills("MedAppt", "StartAt", n)));
        }
    }

    void run(raw_sqlcipher::Db& db, const QList<OJson>& page, const std::string& slug) {
        db.begin();
        std::vector<const std::string*> ids;
        ids.reserve(size_t(page.size()));
        for (const OJson& o : page) ids.push_back(&o.at("id").get_ref<const std::string&>());
        readStored(ids);
        std::vector<const std::string*> merged;
        merged.reserve(ids.size());
        for (const OJson& o : page) {
            const std::string& id = o.at("id").get_ref<const std::string&>();
            if (dirty_.count(id)) continue;
            writeRow(o, id, slug);
            writeIdents(o, id);
            merged.push_back(&id);
        }
        for (size_t pass = 0; pass * 400 < merged.size(); ++pass)
            for (raw_sqlcipher::Statement* reading : {visits_[pass].get(), tickets_[pass].get()}) {
                for (size_t i = pass * 400; i < std::min(merged.size(), (pass + 1) * 400); ++i)
                    bindText(reading->handle(), int(i - pass * 400) + 1, *merged[i]);
                reading->step();
            }
        db.commit();
    }

  private:
    void readStored(const std::vector<const std::string*>& ids) {
        dirty_.clear();
        stored_.clear();
        sqlite3_stmt* stmt = preRead_->handle();
        for (size_t i = 0; i < ids.size(); ++i) {
            bindText(stmt, int(i) + 1, *ids[i]);
            bindText(stmt, int(ids.size() + i) + 1, *ids[i]);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_int64(stmt, 0) == 0)
                dirty_.insert(columnText(stmt, 1));
            else
                stored_[columnText(stmt, 1)].push_back(RawIdent{columnText(stmt, 2), columnText(stmt, 3),
                                                                columnText(stmt, 5),
                                                                sqlite3_column_int64(stmt, 4)});
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    void writeRow(const OJson& o, const std::string& id, const std::string& slug) {
        sqlite3_stmt* stmt = upsert_->handle();
        std::vector<bool> set(blank_.size(), false);
        for (auto item = o.begin(); item != o.end(); ++item) {
            const auto column = columnOfKey_.find(item.key());
            if (column == columnOfKey_.end()) continue;
            set[size_t(column->second)] = bindScalar(stmt, column->second + 1, item.value());
        }
        bindText(stmt, idAt_ + 1, id);
        bindText(stmt, scopeAt_ + 1, slug);
        sqlite3_bind_int64(stmt, dirtyAt_ + 1, 0);
        set[size_t(idAt_)] = set[size_t(scopeAt_)] = set[size_t(dirtyAt_)] = true;
        OJson safety = OJson::array();
        if (const OJson* items = memberAt(o, "safety"))
            for (const OJson& e : *items)
                safety.push_back(OJson{{"Kind", e.value("kind", 0)},
                                       {"Text", e.value("text", std::string())},
                                       {"Code", e.value("code", std::string())}});
        safetyText_ = safety.dump(-1, ' ', false, OJson::error_handler_t::replace);
        bindText(stmt, safetyAt_ + 1, safetyText_);
        set[size_t(safetyAt_)] = true;
        if (const OJson* covers = memberAt(o, "covers"); covers && !covers->empty())
            throw std::runtime_error("the page's patients carry no covers");
        for (size_t c = 0; c < blank_.size(); ++c) {
            if (set[c]) continue;
            const raw_sqlcipher::Value& v = blank_[c];
            if (v.kind == raw_sqlcipher::Value::Integer)
                sqlite3_bind_int64(stmt, int(c) + 1, v.integer);
            else if (v.kind == raw_sqlcipher::Value::Text)
                sqlite3_bind_text64(stmt, int(c) + 1, v.text.constData(), sqlite3_uint64(v.text.size()),
                                    SQLITE_STATIC, SQLITE_UTF8);
            else if (v.kind == raw_sqlcipher::Value::Real)
                sqlite3_bind_double(stmt, int(c) + 1, v.real);
            else
                sqlite3_bind_null(stmt, int(c) + 1);
        }
        upsert_->step();
    }

    void writeIdents(const OJson& o, const std::string& id) {
        const OJson* idents = memberAt(o, "idents");
        std::vector<RawIdent> page;
        if (idents)
            for (const OJson& e : *idents)
                page.push_back(RawIdent{e.at("id").get<std::string>(), e.at("country").get<std::string>(),
                                        e.at("number").get<std::string>(), e.at("idType").get<long long>()});
        const auto found = stored_.find(id);
        const std::vector<RawIdent> none;
        const std::vector<RawIdent>& stored = found == stored_.end() ? none : found->second;
        if (stored == page) return;
        bool sameIds = stored.size() == page.size();
        for (size_t i = 0; sameIds && i < page.size(); ++i) sameIds = stored[i].id == page[i].id;
        if (!sameIds) {
            // The patient's own documents and, wherever they are, the page's by their ids.
            std::unique_ptr<raw_sqlcipher::Statement>& drop = dropIdents_[page.size()];
            if (!drop) {
                QString sql = QStringLiteral("DELETE FROM MedPatientIdent WHERE PatientId = ?");
                if (!page.empty())
                    sql += QStringLiteral(" OR Id IN (") + marks(qsizetype(page.size())) + u')';
                drop = db_.prepare(sql);
            }
            bindText(drop->handle(), 1, id);
            for (size_t i = 0; i < page.size(); ++i) bindText(drop->handle(), int(i) + 2, page[i].id);
            drop->step();
        }
        sqlite3_stmt* stmt = addIdent_->handle();
        for (const RawIdent& d : page) {
            bindText(stmt, 1, d.id);
            bindText(stmt, 2, id);
            bindText(stmt, 3, d.country);
            sqlite3_bind_int64(stmt, 4, d.idType);
            bindText(stmt, 5, d.number);
            addIdent_->step();
        }
    }

    raw_sqlcipher::Db& db_;
    std::unique_ptr<raw_sqlcipher::Statement> upsert_, preRead_, addIdent_;
    std::unordered_map<size_t, std::unique_ptr<raw_sqlcipher::Statement>> dropIdents_;
    std::vector<std::unique_ptr<raw_sqlcipher::Statement>> visits_, tickets_;
    raw_sqlcipher::Values blank_;
    std::unordered_map<std::string, int> columnOfKey_;
    int idAt_ = 0, scopeAt_ = 0, dirtyAt_ = 0, safetyAt_ = 0;
    std::unordered_set<std::string> dirty_;
    std::unordered_map<std::string, std::vector<RawIdent>> stored_;
    std::string safetyText_;
};

// The rows both sides leave: the same page merged must write the same values.
QList<DbRow> written(ClinicDb& db) {
    QList<DbRow> out = QCoro::waitFor(db.rows(QStringLiteral("SELECT * FROM MedPatient ORDER BY Id")));
    out += QCoro::waitFor(db.rows(QStringLiteral(
        "SELECT Id, PatientId, Country, IdType, Number FROM MedPatientIdent ORDER BY PatientId, rowid")));
    return out;
}

void BM_MergePatientPageVsRawSqlcipher(benchmark::State& state) {
    AppSession::setScope(owner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(owner));
    const std::shared_ptr<ClinicDb> db = QCoro::waitFor(LocalStore::db());
    raw_sqlcipher::Db raw(db->path(), QCoro::waitFor(Secrets::getOrCreateKey(QStringLiteral("db-key"))),
                          raw_sqlcipher::durabilityOf(*db));

    QList<OJson> page;
    for (int n = 1; n <= pageSize; ++n) page.append(serverPatient(n));
    const QString counting = QStringLiteral("SELECT COUNT(*) FROM MedPatient");
    const qint64 before = QCoro::waitFor(db->scalarInt(counting));
    QCoro::waitFor(MedStore::applyServer(slug, page));
    if (QCoro::waitFor(db->scalarInt(counting)) - before != pageSize) {
        state.SkipWithError("the merge did not write the page");
        return;
    }
    RawMerge bare(raw, pageSize);
    const std::string rawSlug = slug.toStdString();
    // Both sides must leave the same rows: the raw merge of the page the store just wrote changes
    // nothing, and the store's merge of a page the raw side just wrote changes nothing either.
    const QList<DbRow> byStore = written(*db);
    bare.run(raw, page, rawSlug);
    if (written(*db) != byStore) {
        state.SkipWithError("the raw merge wrote other rows than the store");
        return;
    }
    for (OJson& o : page) o["idents"][0]["number"] = "check";
    bare.run(raw, page, rawSlug);
    const QList<DbRow> byRaw = written(*db);
    QCoro::waitFor(MedStore::applyServer(slug, page));
    if (written(*db) != byRaw) {
        state.SkipWithError("the store wrote other rows than the raw merge");
        return;
    }

    std::vector<double> ratios;
    double ours = 0;
    double plain = 0;
    const bool newDocuments = state.range(0) == 1;
    int round = 0;
    // A page whose every identity document changed since the last merge, whichever side made it: each
    // side gets numbers of its own, or the raw side would find the documents the store just wrote.
    const auto renumber = [&] {
        if (newDocuments)
            for (OJson& o : page) o["idents"][0]["number"] = "R" + std::to_string(++round);
    };
    for (auto _ : state) {
        renumber();
        const double t = bench_env::seconds([&] { QCoro::waitFor(MedStore::applyServer(slug, page)); });
        state.SetIterationTime(t);
        renumber();
        const double b = bench_env::seconds([&] { bare.run(raw, page, rawSlug); });
        ours += t;
        plain += b;
        ratios.push_back(t / b);
    }
    QCoro::waitFor(LocalStore::close());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / plain;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_p90"] = ratios[ratios.size() * 9 / 10];
    state.counters["raw_ms"] = plain / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_MergePatientPageVsRawSqlcipher)
    ->ArgName("new_documents")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
