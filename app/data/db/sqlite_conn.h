#pragma once
// One SQLCipher connection, used on one thread at a time: the worker of a ClinicDb, or the short raw
// connection of a repair. Keyed with the passphrase form before any other statement. Statements are
// prepared once per connection and kept, so a page of rows pays the parse of its SQL once.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <list>
#include <utility>

#include "app_export.h"

struct sqlite3;
struct sqlite3_stmt;

// The result of one query: column names and the rows' values in column order.
struct NUV_APP_EXPORT SqlResult {
    QStringList columns;
    QList<QVariantList> rows;
    QList<QVariantMap> maps() const;
};

// The row a statement stands on while SqliteConn::eachRow hands it over: its columns read straight
// from the engine, valid only until the visit returns.
class NUV_APP_EXPORT SqliteRow {
  public:
    bool isNull(int column) const;
    // The column as the engine converts it to an integer (0 for null or text that is not one).
    qint64 integer(int column) const;
    // The column's text as UTF-8 bytes (empty for null), valid until the visit returns.
    QByteArrayView utf8(int column) const;

  private:
    friend class SqliteConn;
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_;
};

class NUV_APP_EXPORT SqliteConn {
  public:
    // Opens (or creates) the file and applies the key; throws SqliteError, or std::invalid_argument
    // for a key that is not exactly 64 characters of 0-9 and A-F.
    SqliteConn(const QString& path, const QString& key);
    ~SqliteConn();
    SqliteConn(const SqliteConn&) = delete;
    SqliteConn& operator=(const SqliteConn&) = delete;

    // Runs a statement and drops whatever rows it gives: nothing of them is converted.
    void exec(const QString& sql, const QVariantList& args = {});
    SqlResult query(const QString& sql, const QVariantList& args = {});
    // Runs a query and hands its rows to `visit` one at a time, for readers of many rows that make
    // their records from the columns themselves, with no value made for each column.
    void eachRow(const QString& sql, const QVariantList& args,
                 const std::function<void(const SqliteRow&)>& visit);
    // Runs statements without arguments, one after the other.
    void execAll(const QStringList& statements);
    qint64 changes() const;
    bool inTransaction() const;

    // A counter of this connection for triggers that raise it on every changed row: the SQL function
    // "<name>_raise()" raises it by one and gives the new value, "<name>_value()" gives its value (0
    // until raised), and "<name>_note(id, ...)" raises it by one and notes each id given that is not
    // null with the new value, for a cache that asks which records changed since its own value (see
    // notedSince); adding it again changes nothing. Raising it writes no table, so it costs a changed
    // row little; unlike a table's value, a raise stays when its transaction is rolled back, and so do
    // the ids it noted (a reader then looks again at a record that did not change, but never misses
    // one that did). The name is a plain identifier.
    void addCounter(const QString& name);
    // The ids that the counter's "<name>_note" noted with a value above `after`, each once; throws
    // std::invalid_argument for a counter never added.
    QStringList notedSince(const QString& name, qint64 after);
    // Forgets the ids whose last noting gave the counter `upTo` or less.
    void forgetNoted(const QString& name, qint64 upTo);
    // Raises the counter for every row inserted into the table of the main database, and notes the
    // row's value in `column` as "<name>_note" would, without a trigger: an insert trigger costs
    // every inserted row a program of its own, a merged page's rows many times their own writing.
    // The rows are named by their rowid until notedSince reads their values; a row deleted or
    // changed since was noted by its own change. The names are plain identifiers.
    void noteInserts(const QString& name, const QString& table, const QString& column);

    // Whether the key text may be placed in PRAGMA key.
    static bool isKeyText(const QString& key);
    // The argument conversion: null, integer, real, text (a SqlText as the text it holds), bytes; a
    // boolean as 1 or 0; a date-time as its local ISO text. Throws std::invalid_argument("bad SQL value ...")
    // for anything else.
    static QVariant sqlValue(const QVariant& v);
    // Whether the value is already what sqlValue makes of it: null, a 64-bit integer, a real, text
    // (a QString or a SqlText) or bytes.
    static bool isSqlValue(const QVariant& v);

    // Statements kept prepared on this connection at most; past it the kept ones are dropped.
    static constexpr qsizetype keptStatements = 256;

    // For tests: the registered VFS that connections opened from now on use (null: the default).
    // The name must stay valid while connections open.
    static void _useVfs(const char* name);

  private:
    class Use;
    [[noreturn]] void fail(int code) const;
    // The kept statement of the text, prepared now when new; null for a text without a statement.
    sqlite3_stmt* prepared(const QString& sql);
    void dropStatements();

    sqlite3* db_ = nullptr;
    QHash<QString, sqlite3_stmt*> statements_;
    // The statement found last, and its text.
    QString lastSql_;
    sqlite3_stmt* lastStatement_ = nullptr;
    struct Counter;
    struct InsertWatch;
    Counter& counterNamed(const QString& name);
    // Notes the values of the rows inserted under the counter since it was last asked.
    void readInserted(Counter& counter);
    // The counters by name; a list, so that each keeps its address for its functions.
    std::list<Counter> counters_;
    // The tables whose inserts the connection's update hook notes.
    std::list<InsertWatch> insertWatches_;
};
