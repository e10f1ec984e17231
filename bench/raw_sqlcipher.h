#pragma once
// The baseline of the database benchmarks: the limit that the engine itself sets. A second raw
// SQLCipher connection to the same file with the same key and the store connection's journal and sync
// settings, each statement prepared once, and the statements of one operation in one transaction.
// Nothing of the store (worker, gate, records, maps) is on this path.
#include <sqlcipher/sqlite3.h>
#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/db/clinic_db.h"

namespace raw_sqlcipher {

// How a connection writes its commits: its journal mode and its `synchronous` level. A baseline at
// another level would time other disk work (a sync per commit or none).
struct Durability {
    QByteArray journalMode;
    qint64 synchronous = 0;
};

inline Durability durabilityOf(ClinicDb& db) {
    return {QCoro::waitFor(db.rows(QStringLiteral("PRAGMA journal_mode"))).value(0).first().toByteArray(),
            QCoro::waitFor(db.scalarInt(QStringLiteral("PRAGMA synchronous")))};
}

// One argument in the engine's own form.
struct Value {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    long long integer = 0;
    double real = 0;
    QByteArray text;
};
using Values = std::vector<Value>;

inline Values convert(const QVariantList& args) {
    Values out;
    out.reserve(size_t(args.size()));
    for (const QVariant& v : args) {
        Value x;
        switch (v.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
                break;
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                x.kind = Value::Integer;
                x.integer = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
                break;
            case QMetaType::Double:
                x.kind = Value::Real;
                x.real = v.toDouble();
                break;
            default:
                x.kind = Value::Text;
                x.text = v.toString().toUtf8();
        }
        out.push_back(std::move(x));
    }
    return out;
}

// A statement prepared once; every run binds, steps to the end and resets.
class Statement {
  public:
    Statement(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                               nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs with the values; returns the number of rows it gave (their columns are read as text
    // and numbers the way a reader would, without building anything of them).
    int run(const Values& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            const Value& v = values[i];
            const int at = int(i) + 1;
            switch (v.kind) {
                case Value::Null:
                    sqlite3_bind_null(stmt_, at);
                    break;
                case Value::Integer:
                    sqlite3_bind_int64(stmt_, at, v.integer);
                    break;
                case Value::Real:
                    sqlite3_bind_double(stmt_, at, v.real);
                    break;
                case Value::Text:
                    sqlite3_bind_text64(stmt_, at, v.text.constData(), sqlite3_uint64(v.text.size()),
                                        SQLITE_STATIC, SQLITE_UTF8);
                    break;
            }
        }
        return step();
    }

    // For values bound by hand: the statement, then the run with what is bound.
    sqlite3_stmt* handle() const { return stmt_; }
    int step() {
        int rows = 0;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt_); ++c) sqlite3_column_bytes(stmt_, c);
            ++rows;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        return rows;
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Db {
  public:
    // The key derivation is paid here, before anything is timed.
    Db(const QString& path, const QString& key, const Durability& durability) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        exec("PRAGMA key = '" + key.toLatin1() + "'");
        exec("SELECT count(*) FROM sqlite_master");
        exec("PRAGMA journal_mode = " + durability.journalMode);
        exec("PRAGMA synchronous = " + QByteArray::number(durability.synchronous));
        begin_ = prepare(QStringLiteral("BEGIN IMMEDIATE"));
        commit_ = prepare(QStringLiteral("COMMIT"));
    }
    ~Db() {
        begin_.reset();
        commit_.reset();
        sqlite3_close_v2(db_);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    std::unique_ptr<Statement> prepare(const QString& sql) { return std::make_unique<Statement>(db_, sql); }
    void begin() { begin_->run({}); }
    void commit() { commit_->run({}); }

  private:
    void exec(const QByteArray& sql) {
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> begin_;
    std::unique_ptr<Statement> commit_;
};

// One prepared statement with the values of each of its runs.
struct Step {
    Statement* statement;
    Values values;
};

// One operation's statements, all in one transaction.
inline void runInTransaction(Db& db, const std::vector<Step>& steps) {
    db.begin();
    for (const Step& s : steps) s.statement->run(s.values);
    db.commit();
}

}  // namespace raw_sqlcipher
