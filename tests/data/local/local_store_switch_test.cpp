// An account switch while readers and writers keep arriving: whatever opens once the switch has
// begun is the new account's file, and nothing of the old one stays current.
#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QPromise>
#include <functional>

#include "data/store_fixture.h"

using testing_support::run;

namespace {

// A transaction on the database that keeps its gate closed until `released` finishes, so that a
// switch waits inside the closing of that database for as long as the test wants.
QCoro::Task<> holdGate(std::shared_ptr<ClinicDb> db, QFuture<void> released) {
    QCoro::Task<> held = db->transaction([released](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> writing =
            tx.exec("INSERT OR REPLACE INTO KvRow (Key, Json, UpdatedAt) VALUES ('held', '1', 't')");
        co_await writing;
        QFuture<void> waiting = released;
        co_await waiting;
    });
    co_await held;
}

class StoreSwitchTest : public StoreTest {
  protected:
    // Every kind of write the new account's first screens send, each on the database `db()` hands
    // out; throws when one fails.
    static void writeEveryWay(ClinicDb& db) {
        run(db.upsert("KvRow", {{"Key", "upserted"}, {"Json", "1"}, {"UpdatedAt", "t"}}));
        run(db.runBatch({{"INSERT OR REPLACE INTO KvRow (Key, Json, UpdatedAt) VALUES ('batched', '1', 't')",
                          std::nullopt}}));
        run(db.transaction([](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> w =
                tx.exec("INSERT OR REPLACE INTO KvRow (Key, Json, UpdatedAt) VALUES ('in-tx', '1', 't')");
            co_await w;
        }));
    }
};

TEST_F(StoreSwitchTest, AReadDuringTheSwitchOpensTheNewAccountsFile) {
    struct SwitchCase {
        const char* name;
        std::function<void()> before;  // what is current before the switch
        std::function<QCoro::Task<>()> toNew;
        QString newFile;
    };
    const QList<SwitchCase> cases{
        {"from the shared file to an owner", [] {}, [] { return LocalStore::useOwner("c1:Bob"); },
         LocalStore::ownerFile("c1:bob")},
        {"from one owner to another", [] { run(LocalStore::useOwner("c1:alice")); },
         [] { return LocalStore::useOwner("c1:bob"); }, LocalStore::ownerFile("c1:bob")},
        {"into the demo", [] { run(LocalStore::useOwner("c1:alice")); },
         [] { return LocalStore::useDemo(true); }, "clinic-demo.db"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        auto old = run(LocalStore::db());
        QPromise<void> release;
        release.start();
        auto holding = holdGate(old, release.future());
        auto switching = c.toNew();
        // The old database is still being closed: this read must not bring it back.
        auto reading = LocalStore::db();
        release.finish();
        run(std::move(holding));
        run(std::move(switching));
        const auto read = run(std::move(reading));
        EXPECT_TRUE(old->isClosed());
        EXPECT_EQ(read->path().toStdString(), file(c.newFile).toStdString());
        ASSERT_TRUE(LocalStore::current());
        EXPECT_EQ(LocalStore::current()->path().toStdString(), file(c.newFile).toStdString());
        writeEveryWay(*read);
        EXPECT_EQ(ids(*read, "SELECT Key FROM KvRow WHERE Key IN ('upserted', 'batched', 'in-tx')"),
                  (QStringList{"batched", "in-tx", "upserted"}));
        run(LocalStore::useDemo(false));
        run(LocalStore::useOwner(""));
        run(LocalStore::close());
    }
}

}  // namespace
