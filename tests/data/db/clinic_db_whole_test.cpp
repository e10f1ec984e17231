// A whole transaction run as one job of the worker: all of its statements or none, its after-commit
// step only after COMMIT, and nothing waiting at the gate before that step has run.
#include <gtest/gtest.h>

#include <functional>

#include "data/db/clinic_db.h"
#include "data/db/sqlite_conn.h"
#include "data/db/sqlite_error.h"
#include "data/db_fixture.h"
#include "support/async.h"

using testing_support::run;

namespace {

class WholeTransactionTest : public DbFolderTest {
  protected:
    void SetUp() override {
        DbFolderTest::SetUp();
        db = run(ClinicDb::open(file("w.db"), key()));
        run(db->exec("CREATE TABLE T (Id TEXT PRIMARY KEY, V)"));
    }
    void TearDown() override {
        run(db->close());
        DbFolderTest::TearDown();
    }
    qint64 count() { return run(db->scalarInt("SELECT count(*) FROM T")); }
    std::shared_ptr<ClinicDb> db;
};

TEST_F(WholeTransactionTest, CommitsEveryStatementThenRunsItsStepBeforeAnythingWaiting) {
    QStringList order;
    auto whole = db->wholeTransaction(
        [](SqliteConn& c) {
            c.exec("INSERT INTO T (Id, V) VALUES ('a', 1)");
            c.exec("UPDATE T SET V = V + 1 WHERE Id = 'a'");
            c.exec("INSERT INTO T (Id, V) VALUES ('b', 5)");
        },
        [&] { order << "committed"; });
    // Sent while the job runs: it waits at the gate, behind the after-commit step.
    qint64 sum = 0;
    auto waiting = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        order << "waiter";
        auto reading = tx.scalarInt("SELECT sum(V) FROM T");
        sum = co_await reading;
    });
    run(std::move(whole));
    run(std::move(waiting));
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(order, QStringList({"committed", "waiter"}));
}

// Whatever fails, nothing of the work stays, the after-commit step does not run, the failure comes
// back as it was, and the database takes statements again afterwards.
TEST_F(WholeTransactionTest, AFailureLeavesNothingWrittenAndSkipsTheStep) {
    struct WholeFailCase {
        const char* name;
        std::function<void(SqliteConn&)> work;
        int code;  // the engine's primary result code, 0 for a failure of the work's own
    };
    const QList<WholeFailCase> cases{
        {"a statement fails after others ran",
         [](SqliteConn& c) {
             c.exec("INSERT INTO T (Id) VALUES ('a')");
             c.exec("INSERT INTO T (Id) VALUES ('a')");
         },
         19},
        {"the work throws after its statements",
         [](SqliteConn& c) {
             c.exec("INSERT INTO T (Id) VALUES ('a')");
             throw std::runtime_error("work failed");
         },
         0},
    };
    for (const WholeFailCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool stepped = false;
        try {
            run(db->wholeTransaction(c.work, [&] { stepped = true; }));
            ADD_FAILURE() << "no failure";
        } catch (const SqliteError& e) {
            EXPECT_EQ(e.primaryCode(), c.code);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.code, 0) << e.what();
            EXPECT_STREQ(e.what(), "work failed");
        }
        EXPECT_FALSE(stepped);
        EXPECT_EQ(count(), 0);
        run(db->exec("INSERT INTO T (Id) VALUES ('after')"));
        EXPECT_EQ(count(), 1);
        run(db->exec("DELETE FROM T"));
    }
}

// Another connection holds the write lock: the transaction cannot begin, so the work never runs.
TEST_F(WholeTransactionTest, AWholeTransactionThatCannotBeginRunsNoWork) {
    SqliteConn holder(file("w.db"), key());
    holder.exec("BEGIN IMMEDIATE");
    bool worked = false;
    bool stepped = false;
    try {
        run(db->wholeTransaction(
            [&worked](SqliteConn& c) {
                worked = true;
                c.exec("INSERT INTO T (Id) VALUES ('a')");
            },
            [&] { stepped = true; }));
        ADD_FAILURE() << "the transaction began";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.primaryCode(), 5);
    }
    holder.exec("ROLLBACK");
    EXPECT_FALSE(worked);
    EXPECT_FALSE(stepped);
    EXPECT_EQ(count(), 0);
}

// Started while a transaction's body is open, it neither joins that transaction nor runs before it ends.
TEST_F(WholeTransactionTest, WaitsForAnOpenTransaction) {
    QStringList order;
    auto body = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        auto first = tx.exec("INSERT INTO T (Id) VALUES ('in')");
        co_await first;
        order << "in";
        throw std::runtime_error("undo");
    });
    auto whole = db->wholeTransaction([](SqliteConn& c) { c.exec("INSERT INTO T (Id) VALUES ('whole')"); },
                                      [&] { order << "whole"; });
    EXPECT_THROW(run(std::move(body)), std::runtime_error);
    run(std::move(whole));
    EXPECT_EQ(order, QStringList({"in", "whole"}));
    EXPECT_EQ(run(db->rows("SELECT Id FROM T")).size(), 1);
    EXPECT_EQ(run(db->scalarInt("SELECT count(*) FROM T WHERE Id = 'whole'")), 1);
}

}  // namespace
