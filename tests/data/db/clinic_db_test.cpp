/*
 * Drives an encrypted SQLite database through its asynchronous interface, with run() waiting for a
 * task to finish. The main fixture gives its tests an open database with one empty table, and most
 * checks compare the rows left in it with what a commit or a rollback should leave. Tests of
 * ordering start a second task while a transaction is open and record the sequence in a list.
 * Tests of locking open a second connection to the same file and hold its write lock. Failures are
 * told apart by exception type and by the engine's primary result code.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPoint>
#include <functional>

#include "core/async/settled.h"
#include "data/db/clinic_db.h"
#include "data/db/sql_text.h"
#include "data/db/sqlite_conn.h"
#include "data/db/sqlite_error.h"
#include "data/db_fixture.h"
#include "support/async.h"
#include "support/key_derivation.h"

using testing_support::run;

namespace {

// The base SetUp runs first and the base TearDown last, so the database is open only while the
// folder fixture is in place.
class ClinicDbTest : public DbFolderTest {
  protected:
    void SetUp() override {
        DbFolderTest::SetUp();
        db = run(ClinicDb::open(file("t.db"), key()));
        // V has no declared type, so SQLite keeps a value in the storage class it was bound with.
        // A declared type could convert it and hide a wrong binding.
        run(db->exec("CREATE TABLE T (Id TEXT PRIMARY KEY, V)"));
    }
    void TearDown() override {
        run(db->close());
        DbFolderTest::TearDown();
    }
    qint64 count() { return run(db->scalarInt("SELECT count(*) FROM T")); }
    std::shared_ptr<ClinicDb> db;
};

TEST_F(ClinicDbTest, BindsEachKindOfValue) {
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10));
    struct Case {
        QVariant in;
        QVariant stored;
    };
    // The byte array holds a zero byte, which would cut it short if it were bound as a C string. A
    // null string made by SqlText::of is stored as empty text, whereas an empty QVariant is stored
    // as NULL.
    const Case cases[] = {
        {QVariant(), QVariant()},
        {QVariant(true), QVariant(qlonglong(1))},
        {QVariant(false), QVariant(qlonglong(0))},
        {QVariant(42), QVariant(qlonglong(42))},
        {QVariant(2.5), QVariant(2.5)},
        {QVariant(QString::fromUtf8("نص")), QVariant(QString::fromUtf8("نص"))},
        {QVariant(QByteArray("\x00\x01", 2)), QVariant(QByteArray("\x00\x01", 2))},
        {QVariant(at), QVariant(QString("2024-03-05T08:09:10"))},
        // Text made beforehand in the engine's encoding is stored as the same text; other values pass.
        {SqlText::of(QString::fromUtf8("نص")), QVariant(QString::fromUtf8("نص"))},
        {SqlText::of(QString()), QVariant(QString(""))},
        {SqlText::of(QVariant(7)), QVariant(qlonglong(7))},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString::number(n++);
        run(db->exec("INSERT INTO T (Id, V) VALUES (?, ?)", {id, c.in}));
        const auto rows = run(db->rows("SELECT V FROM T WHERE Id = ?", {id}));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value("V"), c.stored) << id.toStdString();
        // QVariant's == takes an int 42 and a qlonglong 42 as equal, so the type needs a check of
        // its own.
        EXPECT_EQ(rows[0].value("V").typeId(), c.stored.typeId()) << id.toStdString();
    }
    // A boolean argument of a query compares as 1.
    EXPECT_EQ(run(db->rows("SELECT Id FROM T WHERE V = ?", {true})).size(), 1);
}

TEST_F(ClinicDbTest, RefusesUnsupportedValuesBeforeTheEngine) {
    try {
        run(db->rows("SELECT ?", {QVariant(QPoint(1, 2))}));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        // The exception type and the prefix mark a refusal made while converting the value; an
        // error from the engine would arrive as SqliteError.
        EXPECT_TRUE(QString(e.what()).startsWith("bad SQL value"));
    }
}

// Values a caller made in the engine's form are passed on as they are; the others are converted;
// one bad value anywhere in a batch fails it before any of its statements reaches the engine.
TEST_F(ClinicDbTest, ABatchConvertsWhatIsNotInTheEnginesFormAndRefusesABadValueFirst) {
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10));
    const QVariant values[] = {QVariant(),
                               QVariant::fromValue(nullptr),
                               QVariant(qlonglong(-7)),
                               QVariant(7),
                               QVariant(quint64(9)),
                               QVariant(short(3)),
                               QVariant(true),
                               QVariant(2.5),
                               QVariant(1.5f),
                               QVariant(QStringLiteral("text")),
                               QVariant(QByteArray("\x00\x02", 2)),
                               QVariant(at)};
    QList<SqlStep> steps;
    for (qsizetype i = 0; i < qsizetype(std::size(values)); ++i) {
        const QVariant& v = values[i];
        const QVariant engine = SqliteConn::sqlValue(v);
        // isSqlValue must hold exactly when conversion would change neither type nor value:
        // qlonglong(-7) passes as it is, but the int 7 becomes a qlonglong and so does not. The
        // type is compared as well because == alone would call the two sevens equal.
        EXPECT_EQ(SqliteConn::isSqlValue(v), engine.typeId() == v.typeId() && engine == v) << i;
        // Values of both sorts go into one batch, so passing on and converting are tried side by
        // side. The index serves as the key by which the row is found again.
        steps.append({"INSERT INTO T (Id, V) VALUES (?, ?)", QVariantList{QString::number(i), v}});
    }
    run(db->runBatch(steps));
    for (qsizetype i = 0; i < qsizetype(std::size(values)); ++i) {
        const auto rows = run(db->rows("SELECT V FROM T WHERE Id = ?", {QString::number(i)}));
        ASSERT_EQ(rows.size(), 1);
        const QVariant want = SqliteConn::sqlValue(values[i]);
        EXPECT_EQ(rows[0].value("V").typeId(), want.typeId()) << i;
        EXPECT_EQ(rows[0].value("V"), want) << i;
    }
    // Had the first statement reached the engine, its syntax error would be the failure.
    const QList<SqlStep> bad{
        {"INSERT INTO", std::nullopt},
        {"INSERT INTO T (Id, V) VALUES (?, ?)", QVariantList{"x", QString("ok")}},
        {"INSERT INTO T (Id, V) VALUES (?, ?)", QVariantList{"y", QVariant(QPoint(1, 2))}}};
    // Taken after the good batch, so an unchanged count at the end shows that neither refused run
    // wrote its valid second step.
    const qint64 before = count();
    EXPECT_THROW(run(db->runBatch(bad)), std::invalid_argument);
    // runSteps inside a transaction has to check its values up front in the same way as runBatch
    // outside one.
    EXPECT_THROW(run(db->transaction([&bad](ClinicTx& tx) -> QCoro::Task<> {
                     QCoro::Task<> writing = tx.runSteps(bad);
                     co_await writing;
                 })),
                 std::invalid_argument);
    EXPECT_EQ(count(), before);
}

TEST_F(ClinicDbTest, ScalarInt) {
    // An empty result and a NULL both give 0, so a caller cannot tell them from a stored 0.
    EXPECT_EQ(run(db->scalarInt("SELECT V FROM T")), 0);
    EXPECT_EQ(run(db->scalarInt("SELECT NULL")), 0);
    // The fraction is cut off towards zero; rounding down would give -3.
    EXPECT_EQ(run(db->scalarInt("SELECT -2.9")), -2);
    EXPECT_EQ(run(db->scalarInt("SELECT 7, 'x'")), 7);
    // Text is an error rather than 0, unlike the missing and NULL values above.
    EXPECT_THROW(run(db->scalarInt("SELECT 'text'")), std::runtime_error);
}

TEST_F(ClinicDbTest, EngineErrorsCarryTheirCode) {
    try {
        run(db->exec("INSERT INTO Missing VALUES (1)"));
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        // SQLite's general error code, SQLITE_ERROR, which it gives for a table that does not
        // exist.
        EXPECT_EQ(e.primaryCode(), 1);
    }
}

TEST_F(ClinicDbTest, UpsertReplacesByKey) {
    // The columns keep the order of the given pairs, with one placeholder for each. INSERT OR
    // REPLACE deletes the row with the clashing key and inserts a new one, so a column left out of
    // an upsert does not keep its old value.
    EXPECT_EQ(ClinicDb::upsertStmt("T", {{"Id", "a"}, {"V", 1}}).first,
              "INSERT OR REPLACE INTO T (Id, V) VALUES (?, ?)");
    run(db->upsert("T", {{"Id", "a"}, {"V", 1}}));
    run(db->upsert("T", {{"Id", "a"}, {"V", 2}}));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(run(db->scalarInt("SELECT V FROM T")), 2);
}

TEST_F(ClinicDbTest, RowsByIdInChunksOf500) {
    QList<SqlStep> batch;
    QStringList ids;
    // 1001 ids split into 500 + 500 + 1, so the last id travels alone in a third query.
    for (int i = 0; i < 1001; ++i) {
        ids << QString("id%1").arg(i);
        batch.append({"INSERT INTO T (Id, V) VALUES (?, ?)", QVariantList{ids.back(), i}});
    }
    run(db->runBatch(batch));
    // Read after the inserts, so the difference below covers the lookups alone.
    const int before = db->queries();
    const auto found = run(db->rowsById("T", "V", ids));
    EXPECT_EQ(db->queries() - before, 3);
    EXPECT_EQ(found.size(), 1001);
    EXPECT_EQ(found.value("id1000").value("V").toInt(), 1000);
    // An empty id list must not reach the database, which is why the counter still stands at 3
    // afterwards.
    EXPECT_TRUE(run(db->rowsById("T", "V", {})).isEmpty());
    EXPECT_EQ(db->queries() - before, 3);
}

TEST_F(ClinicDbTest, BatchIsAllOrNothing) {
    // An empty batch is accepted and does nothing.
    run(db->runBatch({}));
    // The first statement succeeds and the second repeats its key, so a count of 0 shows that the
    // first was rolled back too.
    EXPECT_THROW(run(db->runBatch({{"INSERT INTO T (Id) VALUES ('a')", std::nullopt},
                                   {"INSERT INTO T (Id) VALUES ('a')", std::nullopt}})),
                 SqliteError);
    EXPECT_EQ(count(), 0);
}

TEST_F(ClinicDbTest, TransactionCommitsOrRollsBack) {
    // The body's result becomes the result of the transaction. The count inside sees the row just
    // inserted, which gives 1 before anything is committed.
    const int got = run(db->transaction([](ClinicTx& tx) -> QCoro::Task<int> {
        auto s1 = tx.exec("INSERT INTO T (Id) VALUES ('a')");
        co_await s1;
        auto s2 = tx.scalarInt("SELECT count(*) FROM T");
        co_return int(co_await s2);
    }));
    EXPECT_EQ(got, 1);
    // An exception from the body rolls its statements back and then reaches the caller, so 'b' is
    // gone and the count stays at 1.
    EXPECT_THROW(run(db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
                     auto s3 = tx.exec("INSERT INTO T (Id) VALUES ('b')");
                     co_await s3;
                     throw std::runtime_error("refused");
                 })),
                 std::runtime_error);
    EXPECT_EQ(count(), 1);
}

// The transaction begins with its first statement: when another connection holds the write lock,
// that statement fails, and so does every later one, even when the body carries on past the first
// failure, so nothing is written outside a transaction; a body without statements fails at its end.
TEST_F(ClinicDbTest, ATransactionThatCannotBeginWritesNothing) {
    struct BeginCase {
        const char* name;
        std::function<QCoro::Task<>(ClinicTx&)> body;
    };
    const QList<BeginCase> cases{
        {"statements",
         [](ClinicTx& tx) -> QCoro::Task<> {
             QCoro::Task<> first = tx.exec("INSERT INTO T (Id) VALUES ('a')");
             co_await first;
             QCoro::Task<> second = tx.exec("INSERT INTO T (Id) VALUES ('b')");
             co_await second;
         }},
        {"first failure swallowed",
         [](ClinicTx& tx) -> QCoro::Task<> {
             // settle() turns the failure into a value, so the body can carry on to its batch.
             // That batch must fail as well, or 'b' would be written on its own outside a
             // transaction.
             QCoro::Task<Settled<>> first = settle(tx.exec("INSERT INTO T (Id) VALUES ('a')"));
             const Settled<> tried = co_await first;
             EXPECT_FALSE(tried);
             QCoro::Task<> batch = tx.runBatch({{"INSERT INTO T (Id) VALUES ('b')", std::nullopt}});
             co_await batch;
         }},
        {"no statements", [](ClinicTx&) -> QCoro::Task<> { co_return; }},
    };
    for (const BeginCase& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteConn holder(file("t.db"), key());
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would leave it free until
        // the first write.
        holder.exec("BEGIN IMMEDIATE");
        try {
            run(db->transaction(c.body));
            // ADD_FAILURE lets the test go on, unlike FAIL, which would return here and skip the
            // ROLLBACK below.
            ADD_FAILURE() << "the transaction began";
        } catch (const SqliteError& e) {
            // SQLITE_BUSY, the code for a lock held by another connection.
            EXPECT_EQ(e.primaryCode(), 5);
        }
        holder.exec("ROLLBACK");
        EXPECT_EQ(count(), 0);
    }
    // Once the lock is free, the same body commits.
    run(db->transaction(cases[0].body));
    EXPECT_EQ(count(), 2);
}

TEST_F(ClinicDbTest, StatementsFromOutsideWaitForTheTransaction) {
    QStringList order;
    // A QCoro task starts when it is called, so the transaction is already under way before run()
    // is reached.
    auto body = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        auto s4 = tx.exec("INSERT INTO T (Id) VALUES ('in1')");
        co_await s4;
        order << "in1";
        auto s5 = tx.exec("INSERT INTO T (Id) VALUES ('in2')");
        co_await s5;
        order << "in2";
        throw std::runtime_error("undo");
    });
    // Started while the body is open: it must neither join the transaction nor run before its end.
    const auto outsideBody = [&]() -> QCoro::Task<qint64> {
        auto s6 = db->exec("INSERT INTO T (Id) VALUES ('out')");
        co_await s6;
        order << "out";
        auto s7 = db->scalarInt("SELECT count(*) FROM T");
        co_return co_await s7;
    };
    auto outside = outsideBody();
    EXPECT_THROW(run(std::move(body)), std::runtime_error);
    // The rollback removes in1 and in2, so the outside count finds its own row alone. Had the
    // insert joined the transaction, it would have been undone with it.
    EXPECT_EQ(run(std::move(outside)), 1);
    EXPECT_EQ(order, (QStringList{"in1", "in2", "out"}));
    EXPECT_EQ(run(db->rows("SELECT Id FROM T")).value(0).value("Id"), "out");
}

TEST_F(ClinicDbTest, BatchInsideATransactionIsASavepoint) {
    run(db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
        auto s8 = tx.exec("INSERT INTO T (Id) VALUES ('a')");
        co_await s8;
        // 'b' goes in and then 'a' clashes with the row written before the batch. Going back to
        // the savepoint removes 'b' but keeps that earlier 'a', and the transaction stays usable
        // for the next batch.
        const QList<SqlStep> clash{{"INSERT INTO T (Id) VALUES ('b')", std::nullopt},
                                   {"INSERT INTO T (Id) VALUES ('a')", std::nullopt}};
        const QList<SqlStep> fine{{"INSERT INTO T (Id) VALUES ('c')", std::nullopt}};
        // C++ allows no co_await inside a catch block, so the handler just sets a flag and the
        // body goes on after it.
        bool failed = false;
        try {
            auto batch = tx.runBatch(clash);
            co_await batch;
        } catch (const SqliteError&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        auto batch = tx.runBatch(fine);
        co_await batch;
    }));
    const auto rows = run(db->rows("SELECT Id FROM T ORDER BY Id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("Id"), "a");
    EXPECT_EQ(rows[1].value("Id"), "c");
}

// Runs on the folder fixture itself, so no database has been opened beforehand.
TEST_F(DbFolderTest, KeyMustBe64UpperHexDigits) {
    // The last two keys have the right length, 63 + 1 and 60 + 4 characters, so the length alone
    // cannot refuse them; the check of the characters must.
    const QStringList bad = {QString(63, u'A'), QString(65, u'A'), QString(64, u'a'), QString(63, u'A') + "'",
                             QString(60, u'A') + "'; x"};
    for (const QString& k : bad) {
        EXPECT_THROW(run(ClinicDb::open(file("k.db"), k)), std::invalid_argument);
    }
    // The key is judged before the file is touched, so a refused key leaves no empty database
    // behind.
    EXPECT_FALSE(QFile::exists(file("k.db")));
}

TEST_F(DbFolderTest, WrongKeyIsNotADatabase) {
    // The inner run() creates the file with the right key and the outer one closes it, so the next
    // open meets a finished database.
    run(run(ClinicDb::open(file("w.db"), key()))->close());
    try {
        run(ClinicDb::open(file("w.db"), otherKey()));
        FAIL() << "opened";
    } catch (const SqliteError& e) {
        // SQLITE_NOTADB: pages decrypted with the wrong key do not look like a database. SQLCipher
        // notices this when it first reads a page, not when the key is set, so the failure of
        // open() shows that it reads one.
        EXPECT_EQ(e.primaryCode(), 26);
    }
}

TEST_F(DbFolderTest, ClosedDatabaseRefusesWork) {
    auto db = run(ClinicDb::open(file("c.db"), key()));
    run(db->close());
    EXPECT_TRUE(db->isClosed());
    EXPECT_THROW(run(db->exec("SELECT 1")), std::runtime_error);
}

// The suites lower the library's key derivation rounds; a database the program makes must still be
// a standard SQLCipher 4 file that any SQLCipher 4 tool opens with the passphrase.
TEST_F(DbFolderTest, ADatabaseIsAStandardSqlCipherFourFile) {
    // The setting is shared by the process, so the destructor puts the test value back even when
    // an ASSERT leaves the test early. The object lives to the end of the test and so covers both
    // the writing and the reading.
    struct LibraryRounds {
        LibraryRounds() {
            EXPECT_TRUE(testing_support::setDefaultKeyRounds(testing_support::libraryKeyRounds));
        }
        ~LibraryRounds() { testing_support::setDefaultKeyRounds(testing_support::testKeyRounds); }
    } rounds;
    auto db = run(ClinicDb::open(file("s.db"), key()));
    run(db->exec("CREATE TABLE T (V)"));
    run(db->exec("INSERT INTO T (V) VALUES (7)"));
    run(db->close());

    // The file is read back through the plain C interface, so the check does not lean on settings
    // that ClinicDb might apply to its own connections.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("s.db").toUtf8().constData(), &raw), SQLITE_OK);
    const std::string keyed = "PRAGMA key = '" + key().toStdString() + "'";
    EXPECT_EQ(sqlite3_exec(raw, "PRAGMA cipher_compatibility = 4", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, keyed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    // Setting a key succeeds whatever the key is. Preparing this SELECT reads the schema and so
    // decrypts the first page, which is where a wrong key or a different number of rounds would
    // show.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT V FROM T", -1, &read, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 7);
    sqlite3_finalize(read);
    sqlite3_close(raw);
}

// ---- A whole transaction run as one job of the worker: all of its statements or none, its
// after-commit step only after COMMIT, and nothing waiting at the gate before that step has run.

TEST_F(ClinicDbTest, AWholeTransactionCommitsEveryStatementThenRunsItsStepBeforeAnythingWaiting) {
    QStringList order;
    // The first function is the work, run on the connection itself without awaiting; the second is
    // the after-commit step.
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
    // 'a' goes from 1 to 2 and 'b' is 5, so 7 shows that the waiter saw all three statements
    // committed.
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(order, QStringList({"committed", "waiter"}));
}

// Whatever fails, nothing of the work stays, the after-commit step does not run, the failure comes
// back as it was, and the database takes statements again afterwards.
TEST_F(ClinicDbTest, AWholeTransactionThatFailsLeavesNothingWrittenAndSkipsItsStep) {
    // A code other than 0 means the failure must arrive as SqliteError; 0 means that the work's
    // own exception must come through with its text unchanged.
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
            // The clash of primary keys has the extended code 1555; its low byte, 1555 - 6 * 256 =
            // 19, is the primary code SQLITE_CONSTRAINT.
            EXPECT_EQ(e.primaryCode(), c.code);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.code, 0) << e.what();
            EXPECT_STREQ(e.what(), "work failed");
        }
        EXPECT_FALSE(stepped);
        EXPECT_EQ(count(), 0);
        // This insert would fail or be lost if the failed transaction had been left open. The
        // DELETE then empties the table for the next case.
        run(db->exec("INSERT INTO T (Id) VALUES ('after')"));
        EXPECT_EQ(count(), 1);
        run(db->exec("DELETE FROM T"));
    }
}

// Another connection holds the write lock: the transaction cannot begin, so the work never runs.
TEST_F(ClinicDbTest, AWholeTransactionThatCannotBeginRunsNoWork) {
    SqliteConn holder(file("t.db"), key());
    holder.exec("BEGIN IMMEDIATE");
    // Both flags are set by functions handed to the database and read after run() has returned,
    // when the job is over.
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
TEST_F(ClinicDbTest, AWholeTransactionWaitsForAnOpenTransaction) {
    QStringList order;
    auto body = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        auto first = tx.exec("INSERT INTO T (Id) VALUES ('in')");
        co_await first;
        order << "in";
        throw std::runtime_error("undo");
    });
    // Asked for while the body above is open. If it joined that transaction, its row would vanish
    // in the rollback that the body's exception causes.
    auto whole = db->wholeTransaction([](SqliteConn& c) { c.exec("INSERT INTO T (Id) VALUES ('whole')"); },
                                      [&] { order << "whole"; });
    EXPECT_THROW(run(std::move(body)), std::runtime_error);
    run(std::move(whole));
    EXPECT_EQ(order, QStringList({"in", "whole"}));
    // One row in all, and the next line shows that it is the one of the whole transaction.
    EXPECT_EQ(run(db->rows("SELECT Id FROM T")).size(), 1);
    EXPECT_EQ(run(db->scalarInt("SELECT count(*) FROM T WHERE Id = 'whole'")), 1);
}

// Steps run straight in the transaction: a failing one fails the whole transaction, even when the
// body catches the error and goes on, so no part of the steps is ever committed.
TEST_F(ClinicDbTest, AFailedStepOfATransactionFailsTheWholeTransaction) {
    struct StepCase {
        const char* name;
        bool swallow;
    };
    for (const StepCase c : {StepCase{"failure passed on", false}, StepCase{"failure caught", true}}) {
        SCOPED_TRACE(c.name);
        bool laterRan = false;
        const auto body = [&](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> before = tx.exec("INSERT INTO T (Id) VALUES ('before')");
            co_await before;
            // 'b' is written, the second step repeats the key 'before' and fails, and 'c' is not
            // reached. The row 'b' is the part that must not be committed.
            const QList<SqlStep> clash{{"INSERT INTO T (Id) VALUES ('b')", std::nullopt},
                                       {"INSERT INTO T (Id) VALUES ('before')", std::nullopt},
                                       {"INSERT INTO T (Id) VALUES ('c')", std::nullopt}};
            QCoro::Task<Settled<>> stepping = settle(tx.runSteps(clash));
            const Settled<> stepped = co_await stepping;
            EXPECT_FALSE(stepped);
            // One case passes the failure on from here; the other goes on as if nothing had
            // happened, to try a later statement.
            if (!c.swallow) stepped.rethrow();
            QCoro::Task<Settled<>> later = settle(tx.exec("INSERT INTO T (Id) VALUES ('later')"));
            const Settled<> wrote = co_await later;
            laterRan = bool(wrote);
        };
        // In the swallowing case the body ends normally, yet the transaction still fails with the
        // engine's error. This differs from runBatch inside a transaction, whose failure undoes
        // the batch alone.
        EXPECT_THROW(run(db->transaction(body)), SqliteError);
        EXPECT_FALSE(laterRan);
        EXPECT_EQ(count(), 0);
    }
    // The next transaction is a fresh one.
    run(db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> stepping = tx.runSteps({{"INSERT INTO T (Id) VALUES ('a')", std::nullopt},
                                              {"INSERT INTO T (Id, V) VALUES (?, ?)", QVariantList{"b", 2}}});
        co_await stepping;
    }));
    EXPECT_EQ(count(), 2);
    const SqlResult both = run(db->table("SELECT Id, V FROM T ORDER BY Id"));
    ASSERT_EQ(both.rows.size(), 2);
    // The engine hands back 2 as a qlonglong; the comparison with an int holds because QVariant
    // compares numbers by value.
    EXPECT_EQ(both.rows[1], (QVariantList{"b", 2}));
}

}  // namespace

// A run of reads in one job: it sees what a transaction open when it was asked committed, not the
// transaction's inside, and hands on what its work throws.
TEST_F(ClinicDbTest, AWholeReadWaitsForAnOpenTransactionAndRethrowsItsFailure) {
    run(db->exec("INSERT INTO T (Id, V) VALUES ('a', 1)"));
    const int before = db->queries();
    auto body = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        auto adding = tx.exec("INSERT INTO T (Id, V) VALUES ('b', 2)");
        co_await adding;
    });
    // The job shares ownership of the result, so the number stays valid for as long as the job may
    // run. The start value -1 cannot be a count, so a job that did not run would show.
    auto seen = std::make_shared<qint64>(-1);
    auto reading = db->wholeRead(
        [seen](SqliteConn& c) { *seen = c.query("SELECT count(*) FROM T").rows[0][0].toLongLong(); });
    run(std::move(body));
    run(std::move(reading));
    // A read that ran before the commit would give 1; the 2 includes the row 'b' added by the open
    // transaction.
    EXPECT_EQ(*seen, 2);
    // The insert in the transaction and the whole read together raise the counter by one.
    EXPECT_EQ(db->queries() - before, 1);
    EXPECT_THROW(run(db->wholeRead([](SqliteConn& c) { c.query("SELECT * FROM Missing"); })), SqliteError);
    EXPECT_THROW(run(db->wholeRead([](SqliteConn&) { throw std::runtime_error("read"); })),
                 std::runtime_error);
    // The connection is left as it was: later statements run.
    EXPECT_EQ(count(), 2);
}

// Each row handed over as the engine holds it: null, integers, text of any script, and numbers read
// as text.
TEST_F(ClinicDbTest, EachRowHandsOverEveryRowsColumnsInOrder) {
    // V has no declared type, so 42 stays an integer and '7x' stays text, which the integer reads
    // below rely on.
    run(db->runBatch({{"INSERT INTO T (Id, V) VALUES ('1', NULL)", std::nullopt},
                      {"INSERT INTO T (Id, V) VALUES ('2', 42)", std::nullopt},
                      {"INSERT INTO T (Id, V) VALUES ('3', ?)", QVariantList{QString::fromUtf8("رنا")}},
                      {"INSERT INTO T (Id, V) VALUES ('4', '7x')", std::nullopt}}));
    auto seen = std::make_shared<QStringList>();
    run(db->wholeRead([seen](SqliteConn& c) {
        c.eachRow("SELECT Id, V FROM T WHERE Id > ? ORDER BY Id", {"0"}, [&](const SqliteRow& r) {
            *seen << QStringLiteral("%1 %2 %3 %4")
                         .arg(QString::fromUtf8(r.utf8(0)))
                         .arg(r.isNull(1) ? "null" : "value")
                         .arg(r.integer(1))
                         .arg(QString::fromUtf8(r.utf8(1)));
        });
        // No row matches, so the callback must not run and "none" must not turn up in the list.
        c.eachRow("SELECT Id FROM T WHERE Id = ?", {"none"}, [&](const SqliteRow&) { *seen << "none"; });
    }));
    // NULL reads as 0 and empty text, and 42 reads both ways. SQLite turns text into a number by
    // its leading digits, so '7x' gives 7 and the Arabic name gives 0.
    EXPECT_EQ(*seen, (QStringList{"1 null 0 ", "2 value 42 42", QString::fromUtf8("3 value 0 رنا"),
                                  "4 value 7 7x"}));
}
