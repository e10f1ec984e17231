// LocalStore: counting what a damaged file still holds, and starting it afresh.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "core/log/crash.h"
#include "core/text/format.h"
#include "data/db/sqlite_conn.h"
#include "data/local/local_store.h"

namespace {

// One table of the old file as the repair reads it.
struct CarriedTable {
    const char* what;     // for the report
    const char* columns;  // the columns carried, in their order
    const char* table;
    const char* filter;  // a WHERE clause, or empty
    const char* key;     // the column that finds one row
    const char* index;   // an index over that column, read when the table's own pages are damaged
};

const CarriedTable outbox{"outbox entries",
                          "Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, LastError",
                          "PendingOp",
                          "",
                          "Id",
                          "IX_PendingOp_Scope"};
const CarriedTable entries{"key-value entries",
                           "Key, Json, UpdatedAt",
                           "KvRow",
                           "Key NOT LIKE 'med.pull.%' AND Key NOT LIKE 'med.epoch.%'",
                           "Key",
                           "sqlite_autoindex_KvRow_1"};

// What could be read of one table.
struct Salvaged {
    QList<DbRow> rows;
    qsizetype lost = 0;          // rows whose key was found but which could not be read
    std::exception_ptr failure;  // the table could not be read at all
};

QString whereOf(const CarriedTable& t) {
    return *t.filter ? QStringLiteral(" WHERE ") + QLatin1String(t.filter) : QString();
}

// Every row of the table that can be read, in key order. One damaged page fails a whole scan, so
// after a failed scan the keys are listed from the index, whose pages are apart from the table's,
// and the rows are read one at a time: only the rows on the damaged page are lost.
Salvaged salvage(SqliteConn& raw, const CarriedTable& t) {
    const QString from = QLatin1String(t.columns) + QStringLiteral(" FROM ") + QLatin1String(t.table);
    Salvaged out;
    try {
        out.rows = raw.query(QStringLiteral("SELECT ") + from + whereOf(t) + QStringLiteral(" ORDER BY ") +
                             QLatin1String(t.key))
                       .maps();
        return out;
    } catch (...) {
        out.failure = std::current_exception();
    }
    SqlResult keys;
    try {
        keys = raw.query(QStringLiteral("SELECT ") + QLatin1String(t.key) + QStringLiteral(" FROM ") +
                         QLatin1String(t.table) + QStringLiteral(" INDEXED BY ") + QLatin1String(t.index) +
                         whereOf(t) + QStringLiteral(" ORDER BY ") + QLatin1String(t.key));
    } catch (...) {
        return out;
    }
    out.failure = nullptr;
    const QString one = QStringLiteral("SELECT ") + from + QStringLiteral(" WHERE ") + QLatin1String(t.key) +
                        QStringLiteral(" = ?");
    for (const QVariantList& k : keys.rows) {
        try {
            out.rows.append(raw.query(one, {k.value(0)}).maps());
        } catch (...) {
            ++out.lost;
        }
    }
    return out;
}

// upsertStmt with the columns in the given order (a map would sort them).
SqlStep insertOf(const QString& table, const QStringList& columns, const DbRow& row) {
    QVariantList values;
    QStringList marks;
    for (const QString& c : columns) {
        values.append(row.value(c));
        marks << QStringLiteral("?");
    }
    return {QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") +
                columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                marks.join(QStringLiteral(", ")) + u')',
            values};
}

}  // namespace

QCoro::Task<std::optional<qint64>> LocalStore::unsentInFile() {
    const QString path = QDir(AppPaths::dataNow()).filePath(file());
    if (!QFileInfo::exists(path)) co_return qint64(0);
    QCoro::Task<> closing = close();
    co_await closing;
    try {
        QCoro::Task<QString> gettingKey = key();
        const QString k = co_await gettingKey;
        SqliteConn raw(path, k);
        const SqlResult r = raw.query(QStringLiteral("SELECT COUNT(*) AS N FROM PendingOp"));
        co_return r.rows.value(0).value(0).toLongLong();
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<int> LocalStore::startFresh() {
    QCoro::Task<> closing = close();
    co_await closing;
    const QString dir = AppPaths::dataNow();
    QCoro::Task<QString> gettingKey = key();
    const QString k = co_await gettingKey;
    const QString path = QDir(dir).filePath(file());
    int carried = -1;
    Salvaged ops;
    Salvaged kv;
    if (QFileInfo::exists(path)) {
        // The two tables are read apart: a damaged page of one must not cost the other.
        try {
            SqliteConn raw(path, k);
            ops = salvage(raw, outbox);
            kv = salvage(raw, entries);
        } catch (...) {
            ops = {};
            ops.failure = std::current_exception();
        }
        if (ops.failure || kv.failure)
            qDebug().noquote() << "LocalStore.startFresh: the old file could not be read:"
                               << Crash::textOf(ops.failure ? ops.failure : kv.failure);
        QStringList lost;
        for (const auto& [read, table] : {std::pair{&ops, &outbox}, std::pair{&kv, &entries}}) {
            if (read->failure)
                lost << QStringLiteral("the ") + QLatin1String(table->what) + QStringLiteral(" (") +
                            Crash::textOf(read->failure) + u')';
            else if (read->lost > 0)
                lost << QString::number(read->lost) + QStringLiteral(" of the ") + QLatin1String(table->what);
        }
        if (!ops.failure) carried = int(ops.rows.size());
        setAside(dir, path);
        if (!lost.isEmpty()) {
            const std::runtime_error why(
                (lost.join(QStringLiteral(" and ")) +
                 QStringLiteral(" could not be read from the damaged database; it stays set aside beside the "
                                "new one"))
                    .toStdString());
            Crash::log(std::make_exception_ptr(why), QStringLiteral("LocalStore.startFresh"));
        }
    }
    QCoro::Task<std::shared_ptr<ClinicDb>> creating = ClinicDb::open(path, k);
    const std::shared_ptr<ClinicDb> fresh = co_await creating;
    setCurrent(fresh);
    QList<SqlStep> batch;
    for (const DbRow& op : ops.rows)
        batch.append(insertOf(
            QStringLiteral("PendingOp"),
            {"Scope", "Kind", "RecordId", "PayloadJson", "Descr", "CreatedAt", "Attempts", "LastError"}, op));
    for (const DbRow& e : kv.rows)
        batch.append(insertOf(QStringLiteral("KvRow"), {"Key", "Json", "UpdatedAt"}, e));
    QCoro::Task<> writing = fresh->runBatch(batch);
    co_await writing;
    co_return carried;
}

void LocalStore::setAside(const QString& dataDir, const QString& path) {
    const QDateTime now = Clock::now();
    const QString stamp = format::ymdCompact(now) + u'-' + QString::number(now.toMSecsSinceEpoch());
    const QString aside = path + QStringLiteral(".damaged-") + stamp;
    if (QFileInfo::exists(path) && !QFile::rename(path, aside))
        throw std::runtime_error("cannot move the damaged database aside");
    for (const QString& c : companions()) {
        if (QFileInfo::exists(path + c) && !QFile::rename(path + c, aside + c))
            throw std::runtime_error("cannot move the damaged database aside");
    }
    const QString prefix = QFileInfo(path).fileName() + QStringLiteral(".damaged-");
    QStringList copies;
    const QDir dir(dataDir);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix)) continue;
        if (std::any_of(companions().begin(), companions().end(),
                        [&](const QString& c) { return name.endsWith(c); }))
            continue;
        copies << dir.filePath(name);
    }
    copies.sort();
    for (qsizetype i = 0; i + 2 < copies.size(); ++i) {
        QFile::remove(copies[i]);
        for (const QString& c : companions()) QFile::remove(copies[i] + c);
    }
}
