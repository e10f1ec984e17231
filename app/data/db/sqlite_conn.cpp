#include "data/db/sqlite_conn.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QRegularExpression>

#include "core/text/format.h"
#include "data/db/sqlite_error.h"

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& args) {
    if (sqlite3_bind_parameter_count(stmt) != args.size())
        throw SqliteError(SQLITE_RANGE, "expected " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                            " arguments, got " + std::to_string(args.size()));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant v = SqliteConn::sqlValue(args[i]);
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(stmt, at);
                break;
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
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
    switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return QVariant();
        case QMetaType::Bool:
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QVariant(v.toLongLong());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) break;
            return QVariant(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QVariant(v.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return v;
        case QMetaType::QDateTime:
            return QVariant(format::iso(v.toDateTime()));
        default:
            break;
    }
    throw std::invalid_argument("bad SQL value " + v.toString().toStdString());
}

SqliteConn::SqliteConn(const QString& path, const QString& key) {
    // Checked before it is placed in SQL text: only the hexadecimal passphrase form is accepted.
    if (!isKeyText(key)) throw std::invalid_argument("the database key is not 64 hexadecimal digits");
    const QByteArray file = path.toUtf8();
    restrictToOwner(file);
    const int rc =
        sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        exec(QStringLiteral("PRAGMA key = '") + key + QStringLiteral("'"));
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConn::~SqliteConn() {
    sqlite3_close_v2(db_);
}

void SqliteConn::fail(int code) const {
    throw SqliteError(code, sqlite3_errmsg(db_));
}

SqlResult SqliteConn::query(const QString& sql, const QVariantList& args) {
    const QByteArray text = sql.toUtf8();
    Statement s;
    const char* tail = nullptr;
    if (const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &s.stmt, &tail);
        rc != SQLITE_OK)
        fail(rc);
    if (!s.stmt) return {};  // only a comment or white space
    bindAll(db_, s.stmt, args);
    SqlResult out;
    const int n = sqlite3_column_count(s.stmt);
    for (int i = 0; i < n; ++i) out.columns.append(QString::fromUtf8(sqlite3_column_name(s.stmt, i)));
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(columnValue(s.stmt, i));
        out.rows.append(row);
    }
    return out;
}

void SqliteConn::exec(const QString& sql, const QVariantList& args) {
    query(sql, args);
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
