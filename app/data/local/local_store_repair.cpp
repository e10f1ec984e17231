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

struct Carried {
    QList<DbRow> ops;
    QList<DbRow> entries;
};

// Read over a raw connection of its own, on this thread; it runs no schema step.
Carried readOld(const QString& path, const QString& key) {
    SqliteConn raw(path, key);
    Carried c;
    c.ops = raw.query(QStringLiteral(
                          "SELECT Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, LastError "
                          "FROM PendingOp ORDER BY Id"))
                .maps();
    c.entries =
        raw.query(QStringLiteral("SELECT Key, Json, UpdatedAt FROM KvRow WHERE Key NOT LIKE 'med.pull.%' AND "
                                 "Key NOT LIKE 'med.epoch.%'"))
            .maps();
    return c;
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
    Carried old;
    if (QFileInfo::exists(path)) {
        try {
            old = readOld(path, k);
            carried = int(old.ops.size());
        } catch (...) {
            qDebug().noquote() << "LocalStore.startFresh: the old file could not be read:"
                               << Crash::textOf(std::current_exception());
            old = {};
        }
        setAside(dir, path);
    }
    QCoro::Task<std::shared_ptr<ClinicDb>> creating = ClinicDb::open(path, k);
    const std::shared_ptr<ClinicDb> fresh = co_await creating;
    setCurrent(fresh);
    QList<SqlStep> batch;
    for (const DbRow& op : old.ops)
        batch.append(insertOf(
            QStringLiteral("PendingOp"),
            {"Scope", "Kind", "RecordId", "PayloadJson", "Descr", "CreatedAt", "Attempts", "LastError"}, op));
    for (const DbRow& e : old.entries)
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
