/*
 * Decides which database file the program works on and keeps one connection current for all
 * callers. db hands out that connection or joins the opening in progress; open picks the path,
 * moves an owner out of the shared file on first use and sets an unreadable file aside. useOwner
 * and useDemo change the state and then go through close, which holds db back until the old
 * connection is gone. The shared state has no lock: a stretch of code between two co_awaits runs
 * undisturbed on the UI thread, but after a co_await the state may have changed.
 */
#include "data/local/local_store.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include "core/async/settled.h"
#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "core/log/crash.h"
#include "core/text/format.h"
#include "data/db/sqlite_error.h"
#include "data/local/secrets.h"

namespace {

using DbFuture = QFuture<std::shared_ptr<ClinicDb>>;

struct LocalStoreState {
    QString owner;
    bool demo = false;
    std::shared_ptr<ClinicDb> current;
    std::optional<DbFuture> opening;
    // Number of the latest opening, by which a finishing one can tell whether the entry in
    // `opening` is still its own.
    quint64 openingId = 0;
    // Closings in progress, and the promise they all keep until the last one ends: an opening
    // waits for it, so none starts while the database it would replace is still being closed.
    int closings = 0;
    std::shared_ptr<QPromise<void>> closed;
    std::optional<QString> setAsideFile;
};

LocalStoreState& st() {
    static LocalStoreState s;
    return s;
}

// The codes for which open moves the file aside; other errors leave it in place. The primary code
// is compared, so extended codes count as well: 267 & 0xff is 11.
bool unreadable(const SqliteError& e) {
    return e.primaryCode() == 26 || e.primaryCode() == 11;
}

// A key-value entry that may move into the owner's own file: one of the owner's (scope-prefixed),
// one of the owner's clinic (slug-prefixed), or one that belongs to no scope.
bool ownersEntry(const QString& key, const QString& owner) {
    // With owner "north:ann", the keys "theme", "north:ann:list" and "north:logo" may stay, while
    // "north:bob:list" and "south:logo" may not: after the clinic slug a second colon means the
    // key belongs to some user.
    const QString k = key.toLower();
    if (!k.contains(u':')) return true;
    if (k.startsWith(owner + u':')) return true;
    const QString slug = owner.section(u':', 0, 0);
    return k.startsWith(slug + u':') && !k.mid(slug.size() + 1).contains(u':');
}

}  // namespace

const QStringList& LocalStore::companions() {
    static const QStringList s{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

void LocalStore::setCurrent(std::shared_ptr<ClinicDb> db) {
    st().current = std::move(db);
}

namespace {
void removeWithCompanions(const QString& path) {
    // Results are ignored, since a companion that does not exist is the normal case.
    QFile::remove(path);
    for (const QString& c : LocalStore::companions()) QFile::remove(path + c);
}
}  // namespace

QString LocalStore::owner() {
    return st().owner;
}
bool LocalStore::demo() {
    return st().demo;
}
std::shared_ptr<ClinicDb> LocalStore::current() {
    return st().current;
}

std::optional<QString> LocalStore::takeSetAsideFile() {
    return std::exchange(st().setAsideFile, std::nullopt);
}

QString LocalStore::ownerFile(const QString& ownerKey) {
    // Lower-casing first gives every spelling of a scope the same file. The digest has 64 digits,
    // of which 16 are kept, so the name does not show the clinic or the user.
    const QByteArray digest =
        QCryptographicHash::hash(ownerKey.toLower().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("clinic-") + QString::fromLatin1(digest.toHex().left(16)) + QStringLiteral(".db");
}

QString LocalStore::file() {
    return fileFor(st().demo, st().owner);
}

QString LocalStore::fileFor(bool demo, const QString& owner) {
    // The demo wins even when an owner is set, so leaving it leads back to the owner's file. State
    // comes in as arguments because open must use the values it started with.
    if (demo) return QStringLiteral("clinic-demo.db");
    if (!owner.isEmpty()) return ownerFile(owner);
    return QStringLiteral("clinic.db");
}

QCoro::Task<QString> LocalStore::key() {
    QCoro::Task<QString> k =
        Secrets::getOrCreateKey(st().demo ? QStringLiteral("db-key-demo") : QStringLiteral("db-key"));
    co_return co_await k;
}

QCoro::Task<std::shared_ptr<ClinicDb>> LocalStore::db() {
    // A reader arriving while an account switch closes the old database would otherwise open the
    // old file again, and it would stay current for the new account.
    while (st().closings > 0) {
        QFuture<void> closed = st().closed->future();
        co_await closed;
    }
    if (st().current) co_return std::shared_ptr<ClinicDb>(st().current);  // a copy: QCoro moves from lvalues
    // Held here, not read back from the state: an opening that fails before its first suspension has
    // already finished, and forgotten itself, by the time the call below returns.
    DbFuture pending;
    if (st().opening) {
        // Joins the opening in progress: two connections to the same file would otherwise compete
        // to be the current one.
        pending = *st().opening;
    } else {
        auto promise = std::make_shared<QPromise<std::shared_ptr<ClinicDb>>>();
        promise->start();
        pending = promise->future();
        st().opening = pending;
        const quint64 id = ++st().openingId;
        [](std::shared_ptr<QPromise<std::shared_ptr<ClinicDb>>> p, quint64 id) -> QCoro::Task<> {
            std::exception_ptr failure;
            std::shared_ptr<ClinicDb> opened;
            try {
                QCoro::Task<std::shared_ptr<ClinicDb>> t = open();
                opened = co_await t;
            } catch (...) {
                failure = std::current_exception();
            }
            // Cleared on failure too, so the next call to db tries again instead of receiving the
            // old error.
            if (st().openingId == id) st().opening.reset();
            if (failure) {
                p->setException(failure);
            } else {
                // Set before the promise finishes: close waits for that promise and then looks in
                // `current` for the database it has to close.
                st().current = opened;
                p->addResult(opened);
            }
            p->finish();
        }(promise, id);
    }
    co_return co_await pending;
}

QCoro::Task<std::shared_ptr<ClinicDb>> LocalStore::open() {
    // Copied before the first co_await, so that path, key and the move below all belong to the
    // same owner and mode.
    const bool demo = st().demo;
    const QString owner = st().owner;
    QCoro::Task<QString> gettingKey = key();
    const QString k = co_await gettingKey;
    const QString dir = AppPaths::dataNow();
    // The state it began with, even when a switch comes while the key is read.
    QString path = QDir(dir).filePath(fileFor(demo, owner));
    const QString shared = QDir(dir).filePath(QStringLiteral("clinic.db"));
    // The move runs only while the owner has no file of their own; once that file exists, later
    // openings skip it.
    if (!demo && !owner.isEmpty() && !QFileInfo::exists(path) && QFileInfo::exists(shared)) {
        QCoro::Task<Settled<>> taking = settle(takeFromShared(dir, path, k, owner));
        const Settled<> taken = co_await taking;
        if (!taken) {
            qDebug().noquote() << "LocalStore: moving out of the shared database failed:"
                               << Crash::textOf(taken.failure);
            // The unfinished copy has to go, or the next opening would take it for the owner's
            // complete file. This opening continues on the shared file, and a later one tries the
            // move again.
            removeWithCompanions(path);
            path = shared;
        }
    }
    bool setAside = false;
    try {
        QCoro::Task<std::shared_ptr<ClinicDb>> opening = ClinicDb::open(path, k);
        co_return co_await opening;
    } catch (const SqliteError& e) {
        if (!unreadable(e)) throw;
        // The handler only notes the case, because the second opening needs co_await, which is not
        // allowed there.
        setAside = true;
    }
    if (setAside) {
        const QDateTime now = Clock::now();
        // The milliseconds since the epoch keep apart two files set aside on the same day.
        const QString aside = path + QStringLiteral(".unreadable-") + format::ymdCompact(now) + u'-' +
                              QString::number(now.toMSecsSinceEpoch());
        if (!QFile::rename(path, aside))
            throw std::runtime_error("cannot move the unreadable database aside");
        // Its journal belongs to the old file: left beside the new one it would be played into it.
        for (const QString& c : companions()) {
            if (QFileInfo::exists(path + c)) QFile::rename(path + c, aside + c);
        }
        st().setAsideFile = aside;
    }
    // The path is free now, so this starts a new file; a second failure goes to the callers of db.
    QCoro::Task<std::shared_ptr<ClinicDb>> again = ClinicDb::open(path, k);
    co_return co_await again;
}

// Works in two halves. The shared file is copied and the copy cut down to what the owner may keep;
// only when that has succeeded and the copy is closed are the owner's outbox entries deleted from
// the shared file. A failure in the first half therefore leaves the shared file's entries as they
// were.
QCoro::Task<> LocalStore::takeFromShared(QString dataDir, QString ownerPath, QString key, QString owner) {
    const QString shared = QDir(dataDir).filePath(QStringLiteral("clinic.db"));
    if (!QFile::copy(shared, ownerPath)) throw std::runtime_error("cannot copy the shared database");
    for (const QString& c : companions()) {
        // Companions are copied as well, since a write-ahead log can hold committed changes that
        // are not yet in the main file.
        if (QFileInfo::exists(shared + c) && !QFile::copy(shared + c, ownerPath + c))
            throw std::runtime_error("cannot copy the shared database");
    }
    {
        QCoro::Task<std::shared_ptr<ClinicDb>> opening = ClinicDb::open(ownerPath, key);
        std::shared_ptr<ClinicDb> copy = co_await opening;
        // settle holds a failure back, so that the copy is closed before the error travels on and
        // open deletes the file.
        QCoro::Task<Settled<>> moving = settle(copy->transaction([owner](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> others =
                tx.exec(QStringLiteral("DELETE FROM PendingOp WHERE lower(Scope) <> ?"), {owner});
            co_await others;
            QCoro::Task<QList<DbRow>> reading =
                tx.rows(QStringLiteral("SELECT Kind, RecordId, PayloadJson FROM PendingOp"));
            const QList<DbRow> ops = co_await reading;
            // KeepId collects the records that unsent entries still refer to; everything else in
            // the record tables is deleted. A "pay" entry with RecordId "7" and VisitId "42" keeps
            // both ids, and then the patient of visit 42.
            QList<SqlStep> keep{
                {QStringLiteral("CREATE TEMP TABLE KeepId (Id TEXT PRIMARY KEY NOT NULL)"), {}}};
            const auto keepId = [&keep](const QString& id) {
                keep.append(
                    {QStringLiteral("INSERT OR IGNORE INTO KeepId (Id) VALUES (?)"), QVariantList{id}});
            };
            for (const DbRow& op : ops) {
                keepId(op.value(QStringLiteral("RecordId")).toString());
                if (op.value(QStringLiteral("Kind")).toString() != QLatin1String("pay")) continue;
                // With exceptions switched off, text that is not JSON yields a discarded value,
                // which fails the is_object test and adds no id.
                const auto payload = nlohmann::ordered_json::parse(
                    op.value(QStringLiteral("PayloadJson")).toString().toStdString(), nullptr, false);
                if (payload.is_object() && payload.contains("VisitId")) {
                    const auto& v = payload["VisitId"];
                    // dump would put quotes around a string, so a string is taken as it is; the
                    // number 42 becomes "42".
                    keepId(QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump()));
                }
            }
            // Runs after the ids of the entries are in, so that a kept visit, appointment or
            // attachment does not lose its patient. One pass is enough, since it adds only
            // patients.
            for (const char* t : {"MedVisit", "MedAppt", "MedAttachment"}) {
                keep.append(
                    {QStringLiteral("INSERT OR IGNORE INTO KeepId (Id) SELECT PatientId FROM ") +
                         QLatin1String(t) +
                         QStringLiteral(" WHERE Id IN (SELECT Id FROM KeepId) AND PatientId IS NOT NULL"),
                     {}});
            }
            // KeepId must hold no NULL: with one in the list, NOT IN would not be true for any row
            // and nothing would be deleted.
            for (const char* t : {"MedPatient", "MedVisit", "MedAttachment", "MedAppt", "MedResult"}) {
                keep.append({QStringLiteral("DELETE FROM ") + QLatin1String(t) +
                                 QStringLiteral(" WHERE Id NOT IN (SELECT Id FROM KeepId)"),
                             {}});
            }
            // Has to follow the deletion from MedPatient, because it goes by the patients that are
            // left.
            keep.append(
                {QStringLiteral(
                     "DELETE FROM MedPatientIdent WHERE PatientId NOT IN (SELECT Id FROM MedPatient)"),
                 {}});
            keep.append({QStringLiteral("DROP TABLE KeepId"), {}});
            // These entries record how far pulling had come. Left in place, they would vouch for
            // rows that were just deleted from this copy.
            keep.append(
                {QStringLiteral("DELETE FROM KvRow WHERE Key LIKE 'med.pull.%' OR Key LIKE 'med.epoch.%'"),
                 {}});
            QCoro::Task<> pruning = tx.runBatch(keep);
            co_await pruning;
            // The owner rule depends on the parts of the key, so the keys are read and tested by
            // ownersEntry instead of in SQL.
            QCoro::Task<QList<DbRow>> readingKeys = tx.rows(QStringLiteral("SELECT Key FROM KvRow"));
            const QList<DbRow> keys = co_await readingKeys;
            QList<SqlStep> foreign;
            for (const DbRow& r : keys) {
                const QString k = r.value(QStringLiteral("Key")).toString();
                if (!ownersEntry(k, owner))
                    foreign.append({QStringLiteral("DELETE FROM KvRow WHERE Key = ?"), QVariantList{k}});
            }
            QCoro::Task<> dropping = tx.runBatch(foreign);
            co_await dropping;
        }));
        const Settled<> moved = co_await moving;
        QCoro::Task<> closing = copy->close();
        co_await closing;
        moved.rethrow();
    }
    QCoro::Task<std::shared_ptr<ClinicDb>> openingShared = ClinicDb::open(shared, key);
    std::shared_ptr<ClinicDb> old = co_await openingShared;
    auto dropOwn = [&old, &owner]() -> QCoro::Task<qint64> {
        // The owner is already in lower case from useOwner, so only the column needs lower().
        QCoro::Task<> removing =
            old->exec(QStringLiteral("DELETE FROM PendingOp WHERE lower(Scope) = ?"), {owner});
        co_await removing;
        QCoro::Task<qint64> counting = old->scalarInt(QStringLiteral("SELECT COUNT(*) FROM PendingOp"));
        co_return co_await counting;
    };
    QCoro::Task<Settled<qint64>> dropping = settle(dropOwn());
    Settled<qint64> left = co_await dropping;
    QCoro::Task<> closing = old->close();
    co_await closing;
    // Entries of other scopes keep the shared file alive. With three for "north:ann" and two for
    // "north:bob", ann's move leaves two and the file stays; bob's leaves none and it is removed.
    if (left.take() == 0) removeWithCompanions(shared);
}

QCoro::Task<> LocalStore::close() {
    // Overlapping closings share one promise: the first (0 to 1) creates it, a second (1 to 2)
    // reuses it, and only the step from 1 to 0 finishes it.
    if (st().closings++ == 0) {
        st().closed = std::make_shared<QPromise<void>>();
        st().closed->start();
    }
    auto closeOpen = []() -> QCoro::Task<> {
        // An opening cannot be cancelled, so it is awaited; if it succeeds it has set `current`,
        // which the next step takes and closes.
        if (auto opening = std::exchange(st().opening, std::nullopt)) {
            QCoro::Task<Settled<std::shared_ptr<ClinicDb>>> waiting = settle(std::move(*opening));
            co_await waiting;
        }
        if (auto db = std::exchange(st().current, nullptr)) {
            QCoro::Task<> closing = db->close();
            co_await closing;
        }
    };
    // Settled so that the count below drops even after a failed close; otherwise db would wait for
    // good. The failure is passed on afterwards.
    QCoro::Task<Settled<>> closing = settle(closeOpen());
    const Settled<> closed = co_await closing;
    if (--st().closings == 0) std::exchange(st().closed, nullptr)->finish();
    closed.rethrow();
}

// The new state is in place before the old database closes: whatever opens once the closing ends
// opens the new file, and a second switch meanwhile is not undone when the first one ends.
QCoro::Task<> LocalStore::useOwner(QString scope) {
    const QString lower = scope.toLower();
    // The same scope in other letter case is no switch, and the database stays open.
    if (lower == st().owner) co_return;
    st().owner = lower;
    QCoro::Task<> closing = close();
    co_await closing;
}

QCoro::Task<> LocalStore::useDemo(bool on) {
    if (on == st().demo) co_return;
    // Like the owner, set before closing, so that an opening waiting in db finds the new mode.
    st().demo = on;
    QCoro::Task<> closing = close();
    co_await closing;
}

QCoro::Task<> LocalStore::deleteDemo() {
    // Leaving closes the demo database first, so its files are no longer in use when they are
    // deleted.
    QCoro::Task<> leaving = useDemo(false);
    co_await leaving;
    const QDir dir(AppPaths::dataNow());
    removeWithCompanions(dir.filePath(QStringLiteral("clinic-demo.db")));
    QDir(dir.filePath(QStringLiteral("att-demo"))).removeRecursively();
    // The key goes after the data it encrypts; the next demo gets a new key and starts with a new
    // file.
    QCoro::Task<> forgetting = Secrets::remove(QStringLiteral("db-key-demo"));
    co_await forgetting;
}
