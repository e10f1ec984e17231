/*
 * Checks how the store replaces a local database that is damaged or cannot be opened. The repair
 * tests prepare the file on disk, then call LocalStore::startFresh or DataRepair and look at the
 * new database, the names in the data folder and the crash log. startFresh sets the old file aside
 * as a `.damaged-` copy and carries over the outbox and part of the key-value entries, as far as
 * their pages can be read. The chosen owner, the open database and the account callback are static
 * state, shared by everything a test calls.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/log/crash.h"
#include "data/db/sqlite_conn.h"
#include "data/local/data_repair.h"
#include "data/store_fixture.h"

using testing_support::run;

namespace {

class RepairTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The owner comes first because file() follows it; asked earlier, it would name another
        // file and `path` would point there.
        run(LocalStore::useOwner("c1:alice"));
        path = file(LocalStore::file());
    }
    // The owner's file with three outbox entries of two scopes and some cached entries.
    void fill() {
        auto db = run(LocalStore::db());
        // One counter gives the record id, the attempts and the error: r0 has 0 attempts and a
        // null LastError, r2 has 2 attempts, "err" and the scope c1:bob.
        int n = 0;
        for (const char* scope : {"c1:alice", "c1:alice", "c1:bob"}) {
            run(db->exec(
                "INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, "
                "LastError) VALUES (?, 'visit', ?, '{}', 'd', '2025-01-01T00:00:00', ?, ?)",
                {scope, QString("r%1").arg(n), n, n ? QVariant("err") : QVariant()}));
            ++n;
        }
        // Only ui.theme and c1:lab-tests are expected to be carried over. The med.pull and
        // med.epoch keys stay behind, and MED.PULL.c2 shows that letter case does not save such a
        // key.
        for (const char* k : {"ui.theme", "c1:lab-tests", "med.pull.c1", "med.epoch.c1", "MED.PULL.c2"}) {
            run(db->exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES (?, '{\"a\":1}', 't')", {k}));
        }
        run(db->exec("DELETE FROM PendingOp WHERE RecordId = 'nothing'"));
        run(LocalStore::close());
    }
    // Matches by substring, so copies of other owners' files and side files such as -wal and
    // -journal are counted too.
    QStringList damaged() const { return dataFiles().filter(".damaged-"); }
    QString path;
};

TEST_F(RepairTest, StartFreshCarriesOutboxAndEntries) {
    fill();
    EXPECT_EQ(run(LocalStore::unsentInFile()), std::optional<qint64>(3));
    EXPECT_EQ(LocalStore::current(), nullptr);
    EXPECT_EQ(run(LocalStore::startFresh()), 3);
    auto db = LocalStore::current();
    ASSERT_TRUE(db);
    const auto ops = run(db->rows("SELECT Scope, RecordId, Attempts, LastError FROM PendingOp ORDER BY Id"));
    ASSERT_EQ(ops.size(), 3);
    EXPECT_EQ(ops[0].value("RecordId"), "r0");
    EXPECT_EQ(ops[2].value("Scope"), "c1:bob");
    EXPECT_EQ(ops[2].value("Attempts").toInt(), 2);
    EXPECT_EQ(ops[1].value("LastError"), "err");
    // A null error must arrive as null, not as an empty text.
    EXPECT_FALSE(ops[0].value("LastError").isValid());
    EXPECT_EQ(ids(*db, "SELECT Key FROM KvRow"), (QStringList{"c1:lab-tests", "ui.theme"}));
    EXPECT_EQ(damaged().size(), 1);
    EXPECT_TRUE(damaged()[0].startsWith(LocalStore::file() + ".damaged-"));
}

TEST_F(RepairTest, StartFreshOnAFileTheKeyCannotOpen) {
    {
        SqliteConn c(path, otherKey());
        c.exec("CREATE TABLE PendingOp (x)");
    }
    // No value means the number of unsent entries is unknown, unlike the 0 given when there is no
    // file. startFresh then returns -1 instead of a count, yet still leaves a working, empty
    // outbox.
    EXPECT_EQ(run(LocalStore::unsentInFile()), std::nullopt);
    EXPECT_EQ(run(LocalStore::startFresh()), -1);
    EXPECT_EQ(run(LocalStore::current()->scalarInt("SELECT count(*) FROM PendingOp")), 0);
    EXPECT_EQ(damaged().size(), 1);
}

TEST_F(RepairTest, StartFreshWithoutAFile) {
    EXPECT_EQ(run(LocalStore::unsentInFile()), std::optional<qint64>(0));
    EXPECT_EQ(run(LocalStore::startFresh()), -1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(damaged().isEmpty());
}

TEST_F(RepairTest, KeepsTheTwoNewestCopies) {
    const QString name = LocalStore::file();
    const QString other = LocalStore::ownerFile("c1:bob");
    for (const QString& f : {name + ".damaged-20200101-1", name + ".damaged-20200101-1-wal",
                             name + ".damaged-20200101-2", name + ".damaged-20200101-3",
                             name + ".damaged-20200101-3-journal", other + ".damaged-20190101-1"}) {
        QFile out(file(f));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    fill();
    // This run adds a copy of its own, which together with -3 makes the two that are kept. Side
    // files share the fate of their copy, and c1:bob's copy does not count although it is older:
    // new copy, -3, its -journal and bob's make four.
    run(LocalStore::startFresh());
    const QStringList left = damaged();
    ASSERT_EQ(left.size(), 4) << left.join(", ").toStdString();
    EXPECT_TRUE(left.contains(name + ".damaged-20200101-3"));
    EXPECT_TRUE(left.contains(name + ".damaged-20200101-3-journal"));
    EXPECT_TRUE(left.contains(other + ".damaged-20190101-1"));
    EXPECT_FALSE(left.contains(name + ".damaged-20200101-2"));
    EXPECT_FALSE(left.contains(name + ".damaged-20200101-1-wal"));
}

TEST_F(RepairTest, CheckSetsAsideANonDatabaseAndReportsOk) {
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    EXPECT_TRUE(run(DataRepair::prepare()));
    const auto [ok, text] = run(DataRepair::check());
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "ok");
    EXPECT_TRUE(LocalStore::takeSetAsideFile().has_value());
    // A file that is no database gets the `.unreadable-` name on opening, not the `.damaged-` name
    // of startFresh, and the check then runs on its replacement.
    EXPECT_EQ(dataFiles().filter(".unreadable-").size(), 1);
    EXPECT_TRUE(LocalStore::current());
}

// Damaged pages: the engine's page size, and a page made unreadable by overwriting part of it (each
// page carries its own authentication code, so any changed byte fails it).
constexpr qint64 pageBytes = 4096;

// Pages count from 1, so page 3 starts at byte 8192 and bytes 9216 to 9279 are overwritten. The
// store must have closed the file before. A failed ASSERT leaves only this helper; the calling
// test goes on with the failure recorded.
void damagePage(const QString& path, qint64 page) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GE(f.size(), page * pageBytes);
    ASSERT_TRUE(f.seek((page - 1) * pageBytes + 1024));
    ASSERT_EQ(f.write(QByteArray(64, '\xff')), 64);
}

class DamagedRepairTest : public RepairTest {
  protected:
    // The cached entries and `count` outbox entries so large that each fills a page of its own, while
    // the indexes stay within their first page: every page past `firstOutboxPage` holds one entry.
    void fillLarge(int count) {
        auto db = run(LocalStore::db());
        for (const char* k : {"ui.theme", "c1:lab-tests", "med.pull.c1"})
            run(db->exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES (?, '{\"a\":1}', 't')", {k}));
        // Three small rows fit the root page of the table, so damaging this one page makes all of
        // them unreadable.
        kvPage = run(db->scalarInt("SELECT rootpage FROM sqlite_master WHERE name = 'KvRow'"));
        // Taken before the large rows go in: with 20 pages in use, the first page they add is 21.
        firstOutboxPage = run(db->scalarInt("PRAGMA page_count")) + 1;
        for (int n = 0; n < count; ++n)
            run(
                db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) "
                         "VALUES ('c1:alice', 'visit', ?, ?, 'd', '2025-01-01T00:00:00')",
                         {QString("r%1").arg(n), QString(3000, u'x')}));
        // Closing brings the write-ahead log into the main file, so that the pages damaged
        // afterwards are the ones the repair reads.
        run(LocalStore::close());
    }
    QStringList carriedOps() {
        QStringList out;
        for (const DbRow& r : run(LocalStore::current()->rows("SELECT RecordId FROM PendingOp ORDER BY Id")))
            out << r.value("RecordId").toString();
        return out;
    }
    QByteArray crashLog() {
        // Log entries may still be on their way to the file; read too early, it could lack the
        // line a test looks for.
        Crash::waitForWrites();
        QFile log(Crash::filePath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    qint64 kvPage = 0;
    qint64 firstOutboxPage = 0;
};

TEST_F(DamagedRepairTest, ADamagedKeyValuePageCostsNoOutboxEntry) {
    fillLarge(6);
    damagePage(path, kvPage);
    EXPECT_EQ(run(LocalStore::startFresh()), 6);
    EXPECT_EQ(carriedOps(), (QStringList{"r0", "r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(run(LocalStore::current()->scalarInt("SELECT count(*) FROM KvRow")), 0);
    // Three keys were stored but 2 are reported, because med.pull.c1 would not have been carried
    // over anyway and so is no loss.
    EXPECT_TRUE(crashLog().contains("LocalStore.startFresh: 2 of the key-value entries could not be read"));
    EXPECT_EQ(damaged().size(), 1);
}

TEST_F(DamagedRepairTest, ADamagedOutboxPageCostsOnlyTheEntryOnIt) {
    fillLarge(8);
    damagePage(path, firstOutboxPage + 3);
    const int carried = run(LocalStore::startFresh());
    const QStringList ops = carriedOps();
    EXPECT_EQ(carried, 7);
    ASSERT_EQ(ops.size(), 7) << ops.join(",").toStdString();
    // Every entry but one, in the old order.
    QStringList expected{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
    // The test does not fix which entry lay on the damaged page. Taking the missing id out of the
    // full list leaves the seven others in their old order to compare with.
    expected.removeIf([&ops](const QString& id) { return !ops.contains(id); });
    EXPECT_EQ(ops, expected);
    EXPECT_EQ(StoreTest::ids(*LocalStore::current(), "SELECT Key FROM KvRow"),
              (QStringList{"c1:lab-tests", "ui.theme"}));
    EXPECT_TRUE(crashLog().contains("LocalStore.startFresh: 1 of the outbox entries could not be read"));
}

TEST_F(DamagedRepairTest, BothTablesDamagedStillCarriesWhatCanBeRead) {
    fillLarge(5);
    damagePage(path, kvPage);
    damagePage(path, firstOutboxPage + 1);
    EXPECT_EQ(run(LocalStore::startFresh()), 4);
    EXPECT_EQ(carriedOps().size(), 4);
    // Losses in both tables are reported in one message: 1 of the 5 outbox entries, and the 2 keys
    // that would have been carried.
    EXPECT_TRUE(
        crashLog().contains("1 of the outbox entries and 2 of the key-value entries could not be read"));
}

// Runs on the plain fixture, where no owner is chosen. prepare() gives false without a callback
// and also when the callback has no scope to offer; a scope it does offer becomes the owner, in
// lower case.
TEST_F(StoreTest, PrepareWithoutOwnerOrCredential) {
    DataRepair::setAccountScope({});
    EXPECT_FALSE(run(DataRepair::prepare()));
    DataRepair::setAccountScope([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    EXPECT_FALSE(run(DataRepair::prepare()));
    EXPECT_EQ(LocalStore::current(), nullptr);
    DataRepair::setAccountScope([]() -> QCoro::Task<std::optional<QString>> { co_return QString("C9:Zed"); });
    EXPECT_TRUE(run(DataRepair::prepare()));
    EXPECT_EQ(LocalStore::owner(), "c9:zed");
    // The callback is static and would otherwise still answer in later tests.
    DataRepair::setAccountScope({});
}

}  // namespace
