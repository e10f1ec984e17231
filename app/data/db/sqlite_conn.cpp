#include "data/db/sqlite_conn.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text/format.h"
#include "data/db/sql_text.h"
#include "data/db/sqlite_error.h"

namespace {

bool sqliteConnIsPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Notes the value under the id unless a later change noted it already.
template <class Noted>
void sqliteConnNoteAt(Noted& noted, std::string_view id, qint64 value) {
    if (const auto known = noted.find(id); known != noted.end())
        known->second = std::max(known->second, value);
    else
        noted.emplace(std::string(id), value);
}

// Inserted rows read back per statement: under the lowest limit on bound arguments any build of the
// engine has (999).
constexpr size_t sqliteConnRowidChunk = 500;

// Set by tests only; the product opens with the default VFS.
std::atomic<const char*> sqliteConnVfs = nullptr;

// The engine's type of a value. The same switch converts (sqlValue) and binds, so a value that the
// caller converted beforehand is bound as it is, without a second copy.
enum class SqlKind { Null, Integer, Real, Text, Utf8, Bytes, Time, Bad };

SqlKind kindOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return SqlKind::Null;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            return SqlKind::Integer;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return v.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? SqlKind::Bad
                                                                                 : SqlKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return SqlKind::Real;
        case QMetaType::QString:
            return SqlKind::Text;
        case QMetaType::QByteArray:
            return SqlKind::Bytes;
        case QMetaType::QDateTime:
            return SqlKind::Time;
        default:
            return SqlText::holds(v) ? SqlKind::Utf8 : SqlKind::Bad;
    }
}

[[noreturn]] void badValue(const QVariant& v) {
    throw std::invalid_argument("bad SQL value " + v.toString().toStdString());
}

qlonglong integerOf(const QVariant& v) {
    return v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
}

// Texts stay alive here until the statement has run, so the engine need not copy them.
void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& args, QList<QByteArray>& texts) {
    if (sqlite3_bind_parameter_count(stmt) != args.size())
        throw SqliteError(SQLITE_RANGE, "expected " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                            " arguments, got " + std::to_string(args.size()));
    texts.reserve(args.size());
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (kindOf(v)) {
            case SqlKind::Null:
                rc = sqlite3_bind_null(stmt, at);
                break;
            case SqlKind::Integer:
                rc = sqlite3_bind_int64(stmt, at, integerOf(v));
                break;
            case SqlKind::Real:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case SqlKind::Bytes: {
                texts.append(v.toByteArray());
                const QByteArray& b = texts.last();
                rc = sqlite3_bind_blob64(stmt, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
                break;
            }
            case SqlKind::Utf8: {
                const QByteArray& t = static_cast<const SqlText*>(v.constData())->utf8;
                rc = sqlite3_bind_text64(stmt, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            }
            case SqlKind::Text:
            case SqlKind::Time: {
                texts.append(
                    (kindOf(v) == SqlKind::Time ? format::iso(v.toDateTime()) : v.toString()).toUtf8());
                const QByteArray& t = texts.last();
                rc = sqlite3_bind_text64(stmt, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            }
            case SqlKind::Bad:
                badValue(v);
        }
        if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db));
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                              sqlite3_column_bytes(stmt, i)));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, i);
            return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, i)));
        }
        default:
            return QVariant();
    }
}

// Patient records are this user's alone: a new file is made 0600 before the engine opens it (its
// journals take the file's mode), and an older file is brought to that mode. Only the path is used
// for an existing file: closing a descriptor of it would drop the locks of a connection already open.
void restrictToOwner(const QByteArray& file) {
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat st {};
    if (::stat(file.constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(file.constData(), st.st_mode & S_IRWXU);
}

}  // namespace

QList<QVariantMap> SqlResult::maps() const {
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows) {
        QVariantMap m;
        for (int i = 0; i < columns.size(); ++i) m.insert(columns[i], r[i]);
        out.append(m);
    }
    return out;
}

bool SqliteConn::isKeyText(const QString& key) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{64}$"));
    return hex.match(key).hasMatch();
}

QVariant SqliteConn::sqlValue(const QVariant& v) {
    switch (kindOf(v)) {
        case SqlKind::Null:
            return QVariant();
        case SqlKind::Integer:
            return v.typeId() == QMetaType::LongLong ? v : QVariant(integerOf(v));
        case SqlKind::Real:
            return v.typeId() == QMetaType::Double ? v : QVariant(v.toDouble());
        case SqlKind::Text:
        case SqlKind::Utf8:
        case SqlKind::Bytes:
            return v;
        case SqlKind::Time:
            return QVariant(format::iso(v.toDateTime()));
        case SqlKind::Bad:
            break;
    }
    badValue(v);
}

bool SqliteConn::isSqlValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return true;
        default:
            return SqlText::holds(v);
    }
}

SqliteConn::SqliteConn(const QString& path, const QString& key) {
    // Checked before it is placed in SQL text: only the hexadecimal passphrase form is accepted.
    if (!isKeyText(key)) throw std::invalid_argument("the database key is not 64 hexadecimal digits");
    const QByteArray file = path.toUtf8();
    restrictToOwner(file);
    const int rc = sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   sqliteConnVfs.load());
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Run once and not kept: the key's text stays out of the kept statements.
    const QByteArray pragma = (QStringLiteral("PRAGMA key = '") + key + QStringLiteral("'")).toUtf8();
    if (const int keyed = sqlite3_exec(db_, pragma.constData(), nullptr, nullptr, nullptr);
        keyed != SQLITE_OK) {
        const SqliteError error(keyed, sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
}

void SqliteConn::_useVfs(const char* name) {
    sqliteConnVfs.store(name);
}

namespace {

// Noted ids by their text, looked up by the engine's bytes without making a string of them.
struct SqliteConnNoteHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct SqliteConn::Counter {
    QString name;
    qint64 value = 0;
    // Each noted id with the counter's value when it was last noted.
    std::unordered_map<std::string, qint64, SqliteConnNoteHash, std::equal_to<>> noted;
};

struct SqliteConn::InsertWatch {
    std::string table;
    QString column;
    Counter* counter;
    // The rowid of each row inserted, with the counter's value after the insert.
    std::vector<std::pair<qint64, qint64>> rows;
};

void SqliteConn::addCounter(const QString& name) {
    if (!sqliteConnIsPlainName(name))
        throw std::invalid_argument("a counter name must be a plain identifier");
    // Added again, it keeps counting where it was.
    for (const Counter& known : counters_)
        if (known.name == name) return;
    Counter* counter = &counters_.emplace_back(Counter{name, 0, {}});
    const auto define = [this, counter](const QString& function, int arguments,
                                        void (*body)(sqlite3_context*, int, sqlite3_value**)) {
        const int rc = sqlite3_create_function_v2(db_, function.toUtf8().constData(), arguments, SQLITE_UTF8,
                                                  counter, body, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    };
    define(name + QStringLiteral("_raise"), 0, [](sqlite3_context* c, int, sqlite3_value**) {
        sqlite3_result_int64(c, ++static_cast<Counter*>(sqlite3_user_data(c))->value);
    });
    define(name + QStringLiteral("_value"), 0, [](sqlite3_context* c, int, sqlite3_value**) {
        sqlite3_result_int64(c, static_cast<Counter*>(sqlite3_user_data(c))->value);
    });
    define(name + QStringLiteral("_note"), -1, [](sqlite3_context* c, int n, sqlite3_value** ids) {
        Counter& counter = *static_cast<Counter*>(sqlite3_user_data(c));
        const qint64 value = ++counter.value;
        for (int i = 0; i < n; ++i) {
            if (sqlite3_value_type(ids[i]) == SQLITE_NULL) continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(ids[i]));
            if (!text) {
                sqlite3_result_error_nomem(c);
                return;
            }
            sqliteConnNoteAt(counter.noted, std::string_view(text, size_t(sqlite3_value_bytes(ids[i]))),
                             value);
        }
        sqlite3_result_int64(c, value);
    });
}

SqliteConn::Counter& SqliteConn::counterNamed(const QString& name) {
    for (Counter& known : counters_)
        if (known.name == name) return known;
    throw std::invalid_argument("no counter " + name.toStdString() + " on this connection");
}

void SqliteConn::noteInserts(const QString& name, const QString& table, const QString& column) {
    if (!sqliteConnIsPlainName(table) || !sqliteConnIsPlainName(column))
        throw std::invalid_argument("a watched table and column must be plain identifiers");
    Counter& counter = counterNamed(name);
    insertWatches_.push_back(InsertWatch{table.toStdString(), column, &counter, {}});
    if (insertWatches_.size() > 1) return;
    // Runs inside the step that inserts: it only notes, and runs no statement of its own.
    sqlite3_update_hook(
        db_,
        [](void* self, int op, const char* database, const char* table, sqlite3_int64 rowid) {
            if (op != SQLITE_INSERT || std::strcmp(database, "main") != 0) return;
            for (InsertWatch& w : static_cast<SqliteConn*>(self)->insertWatches_)
                if (w.table == table) w.rows.emplace_back(rowid, ++w.counter->value);
        },
        this);
}

void SqliteConn::readInserted(Counter& counter) {
    for (InsertWatch& w : insertWatches_) {
        if (w.counter != &counter || w.rows.empty()) continue;
        // A large pull inserts many thousands of rows: they are read a chunk at a time under the
        // engine's limit on bound arguments, a short last chunk filled up with its own last rowid, so
        // that every chunk runs the one kept statement.
        QStringList marks;
        marks.fill(QStringLiteral("?"), qsizetype(sqliteConnRowidChunk));
        const QString sql = QStringLiteral("SELECT rowid, ") + w.column + QStringLiteral(" FROM main.") +
                            QString::fromStdString(w.table) + QStringLiteral(" WHERE rowid IN (") +
                            marks.join(u',') + u')';
        std::unordered_map<qint64, std::string> named;
        named.reserve(w.rows.size());
        QVariantList args;
        args.reserve(qsizetype(sqliteConnRowidChunk));
        for (size_t at = 0; at < w.rows.size(); at += sqliteConnRowidChunk) {
            args.clear();
            const size_t end = std::min(w.rows.size(), at + sqliteConnRowidChunk);
            for (size_t i = at; i < end; ++i) args.append(qlonglong(w.rows[i].first));
            while (size_t(args.size()) < sqliteConnRowidChunk) args.append(args.constLast());
            for (const QVariantList& row : query(sql, args).rows)
                if (!row[1].isNull()) named.emplace(row[0].toLongLong(), row[1].toString().toStdString());
        }
        // Let go only once all are read: a failed read leaves them to the next question.
        for (const auto& [rowid, value] : w.rows)
            if (const auto found = named.find(rowid); found != named.end())
                sqliteConnNoteAt(counter.noted, found->second, value);
        w.rows.clear();
    }
}

QStringList SqliteConn::notedSince(const QString& name, qint64 after) {
    Counter& counter = counterNamed(name);
    readInserted(counter);
    QStringList out;
    for (const auto& [id, value] : counter.noted)
        if (value > after) out.append(QString::fromUtf8(id.data(), qsizetype(id.size())));
    return out;
}

void SqliteConn::forgetNoted(const QString& name, qint64 upTo) {
    Counter& counter = counterNamed(name);
    std::erase_if(counter.noted, [upTo](const auto& noted) { return noted.second <= upTo; });
    for (InsertWatch& w : insertWatches_)
        if (w.counter == &counter)
            std::erase_if(w.rows, [upTo](const auto& row) { return row.second <= upTo; });
}

SqliteConn::~SqliteConn() {
    dropStatements();
    sqlite3_close_v2(db_);
}

void SqliteConn::dropStatements() {
    for (sqlite3_stmt* stmt : std::as_const(statements_)) sqlite3_finalize(stmt);
    statements_.clear();
    lastSql_.clear();
    lastStatement_ = nullptr;
}

sqlite3_stmt* SqliteConn::prepared(const QString& sql) {
    // The rows of a batch share one statement text: the very text of the last statement (the same
    // characters in memory, which a literal's are for good and a text held here is while held) needs
    // no hash of it.
    if (lastStatement_ && sql.constData() == lastSql_.constData() && sql.size() == lastSql_.size())
        return lastStatement_;
    if (const auto kept = statements_.constFind(sql); kept != statements_.cend()) {
        lastSql_ = sql;
        lastStatement_ = *kept;
        return *kept;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        rc != SQLITE_OK)
        fail(rc);
    if (!stmt) return nullptr;  // only a comment or white space
    // Texts built per call (lists of "?" of every length) must not pile up.
    if (statements_.size() >= keptStatements) dropStatements();
    statements_.insert(sql, stmt);
    lastSql_ = sql;
    lastStatement_ = stmt;
    return stmt;
}

// One run of a kept statement: bound on entry, reset and unbound on exit, whatever happens between.
class SqliteConn::Use {
  public:
    Use(SqliteConn& conn, const QString& sql, const QVariantList& args)
        : conn_(conn), stmt_(conn.prepared(sql)) {
        if (stmt_) bindAll(conn_.db_, stmt_, args, texts_);
    }
    ~Use() {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    sqlite3_stmt* stmt() const { return stmt_; }
    // Steps once: true for a row, false when done; throws on an error.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) conn_.fail(rc);
        return false;
    }

  private:
    SqliteConn& conn_;
    sqlite3_stmt* stmt_;
    QList<QByteArray> texts_;
};

void SqliteConn::fail(int code) const {
    throw SqliteError(code, sqlite3_errmsg(db_));
}

SqlResult SqliteConn::query(const QString& sql, const QVariantList& args) {
    Use use(*this, sql, args);
    if (!use.stmt()) return {};
    SqlResult out;
    sqlite3_stmt* stmt = use.stmt();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) out.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    while (use.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(columnValue(stmt, i));
        out.rows.append(row);
    }
    return out;
}

void SqliteConn::eachRow(const QString& sql, const QVariantList& args,
                         const std::function<void(const SqliteRow&)>& visit) {
    Use use(*this, sql, args);
    if (!use.stmt()) return;
    const SqliteRow row(use.stmt());
    while (use.step()) visit(row);
}

bool SqliteRow::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 SqliteRow::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QByteArrayView SqliteRow::utf8(int column) const {
    // The text first, then its length: asking for the bytes first could leave them in another form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, column) : 0);
}

void SqliteConn::exec(const QString& sql, const QVariantList& args) {
    Use use(*this, sql, args);
    if (!use.stmt()) return;
    while (use.step()) {
    }
}

void SqliteConn::execAll(const QStringList& statements) {
    for (const QString& s : statements) exec(s);
}

qint64 SqliteConn::changes() const {
    return sqlite3_changes64(db_);
}

bool SqliteConn::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}
