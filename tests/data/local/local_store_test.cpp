/*
 * Checks the life of the local store: which file is current, how it is opened, shared and closed,
 * and what its outbox and key-value entries keep. useOwner and useDemo only choose a file and
 * close the one before; the next db() call opens it, and on an owner's first opening takes that
 * owner's data out of the shared clinic.db. Outbox entries are written inside a caller's
 * transaction and read back by scope. All of this is static state, so the order of the calls in a
 * test decides which file each one reaches.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "data/db/clinic_schema.h"
#include "data/db/sqlite_conn.h"
#include "data/store_fixture.h"

using testing_support::run;

namespace {

PendingOp op(const QString& scope, const QString& kind, const QString& record,
             const QString& payload = "{}") {
    return PendingOp::make(scope, kind, record, payload, kind + " " + record);
}

// Stores the entries in list order within one transaction, so a failure leaves none of them. Both
// arguments are taken by value because the coroutine may be suspended after the caller's own
// copies are gone.
QCoro::Task<> enqueueAll(std::shared_ptr<ClinicDb> db, QList<PendingOp> ops) {
    QCoro::Task<> t = db->transaction([ops](ClinicTx& tx) -> QCoro::Task<> {
        for (const PendingOp& o : ops) {
            QCoro::Task<> one = LocalStore::enqueue(tx, o);
            co_await one;
        }
    });
    co_await t;
}

TEST(LocalStoreFiles, OwnerScopesDifferingInCaseNameTheSameFile) {
    const QString a = LocalStore::ownerFile("Clinic-One:Bob");
    EXPECT_EQ(a, LocalStore::ownerFile("clinic-one:bob"));
    EXPECT_EQ(a, LocalStore::ownerFile("CLINIC-ONE:BOB"));
    EXPECT_NE(a, LocalStore::ownerFile("clinic-one:bob2"));
    // The name shows nothing of the scope, and its 16 hex digits keep it apart from clinic.db and
    // clinic-demo.db.
    EXPECT_TRUE(QRegularExpression("^clinic-[0-9a-f]{16}\\.db$").match(a).hasMatch()) << a.toStdString();
}

TEST_F(StoreTest, FileFollowsOwnerAndDemo) {
    EXPECT_EQ(LocalStore::file(), "clinic.db");
    run(LocalStore::useOwner("Clinic:Bob"));
    EXPECT_EQ(LocalStore::owner(), "clinic:bob");
    EXPECT_EQ(LocalStore::file(), LocalStore::ownerFile("clinic:bob"));
    auto db = run(LocalStore::db());
    EXPECT_EQ(run(LocalStore::db()), db);
    // The same owner in other letters is no switch: the open database stays current and is not
    // closed.
    run(LocalStore::useOwner("CLINIC:BOB"));
    EXPECT_EQ(LocalStore::current(), db);
    run(LocalStore::useDemo(true));
    // A real switch closes the old database at once but opens nothing; the demo file appears only
    // with the db() call below.
    EXPECT_EQ(LocalStore::current(), nullptr);
    EXPECT_TRUE(db->isClosed());
    EXPECT_EQ(LocalStore::file(), "clinic-demo.db");
    run(LocalStore::db());
    EXPECT_TRUE(QFile::exists(file("clinic-demo.db")));
    EXPECT_TRUE(QFile::exists(file(LocalStore::ownerFile("clinic:bob"))));
    // Deleting the demo also leaves demo mode and removes the demo's key file along with its
    // database.
    run(LocalStore::deleteDemo());
    EXPECT_FALSE(LocalStore::demo());
    EXPECT_FALSE(QFile::exists(file("clinic-demo.db")));
    EXPECT_FALSE(QFile::exists(file("sec-db-key-demo.bin")));
}

TEST_F(StoreTest, ConcurrentCallersShareOneOpening) {
    // Both calls are made before either is awaited, so the second has to join the opening under
    // way rather than start another on the same file.
    auto a = LocalStore::db();
    auto b = LocalStore::db();
    const auto first = run(std::move(a));
    EXPECT_EQ(run(std::move(b)), first);
    EXPECT_EQ(LocalStore::current(), first);
}

// The text of the failure a task ends with; empty when it succeeds.
template <typename T>
std::string failureOf(QCoro::Task<T>&& task) {
    try {
        // The result is dropped, as only the way the task ends matters. An exception not derived
        // from std::exception passes through to the test.
        run(std::move(task));
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST_F(StoreTest, AnOpeningThatFailsAtOnceReachesEveryCallerAndIsTriedAgain) {
    // A data folder that cannot be made (it would lie under a plain file) fails the opening before
    // it ever waits.
    const QString blocker = home.path() + "/plain-file";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("LOCALAPPDATA", blocker.toUtf8());
    // forget() has to follow each change of the variable, so that the data folder is worked out
    // from the new value.
    AppPaths::forget();
    auto first = LocalStore::db();
    // Started before the first failure is looked at: both callers must get the error, and neither
    // may be left waiting.
    auto second = LocalStore::db();
    EXPECT_EQ(failureOf(std::move(first)), "cannot create the data folder");
    EXPECT_EQ(failureOf(std::move(second)), "cannot create the data folder");
    EXPECT_EQ(LocalStore::current(), nullptr);

    qputenv("LOCALAPPDATA", home.path().toUtf8());
    AppPaths::forget();
    // The failure is not remembered; once the folder can be made, a new call opens normally.
    EXPECT_TRUE(run(LocalStore::db()));
}

TEST_F(StoreTest, DatabaseFilesAreTheUsersAlone) {
    constexpr auto groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    run(LocalStore::useOwner("c:u"));
    auto db = run(LocalStore::db());
    // The write-ahead log lies beside the file while it is open.
    run(db->transaction([this](ClinicTx& tx) -> QCoro::Task<> {
        // The write makes sure there is a log to look at, and the checks run inside the
        // transaction while the database is certainly open.
        QCoro::Task<> writing = tx.exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES ('k', '1', 't')");
        co_await writing;
        const QString journal = file(LocalStore::file()) + "-wal";
        EXPECT_TRUE(QFile::exists(journal));
        EXPECT_EQ(QFile::permissions(journal) & groupOrOther, 0);
    }));
    EXPECT_EQ(QFile::permissions(file(LocalStore::file())) & groupOrOther, 0);

    // A file an older version left readable by others is brought to the same mode.
    run(LocalStore::close());
    QFile::setPermissions(file(LocalStore::file()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    run(LocalStore::db());
    EXPECT_EQ(QFile::permissions(file(LocalStore::file())) & groupOrOther, 0);
}

TEST_F(StoreTest, CloseWaitsForAnOpeningAndClosesIt) {
    auto opening = LocalStore::db();
    run(LocalStore::close());
    EXPECT_EQ(LocalStore::current(), nullptr);
    // The caller that began the opening still gets its database, but already closed, so a result
    // of db() can be unusable when a close came in between.
    EXPECT_TRUE(run(std::move(opening))->isClosed());
}

TEST_F(StoreTest, WrongKeyFileIsSetAsideAndReplaced) {
    run(LocalStore::useOwner("c:u"));
    const QString path = file(LocalStore::file());
    {
        // The block ends this connection before the store opens the same path.
        SqliteConn c(path, otherKey());
        c.exec("CREATE TABLE Old (x)");
    }
    auto db = run(LocalStore::db());
    const auto aside = LocalStore::takeSetAsideFile();
    ASSERT_TRUE(aside.has_value());
    // The path is handed out once; a second call finds nothing.
    EXPECT_FALSE(LocalStore::takeSetAsideFile().has_value());
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(path) + "\\.unreadable-\\d{8}-\\d{13}$")
                    .match(*aside)
                    .hasMatch())
        << aside->toStdString();
    EXPECT_TRUE(aside->contains(".unreadable-" + Clock::now().toString("yyyyMMdd") + "-"));
    EXPECT_TRUE(QFile::exists(*aside));
    // The replacement already has the current schema, and nothing of the old file has come along.
    EXPECT_EQ(run(db->scalarInt("PRAGMA user_version")), ClinicSchema::version);
    EXPECT_EQ(run(db->scalarInt("SELECT count(*) FROM sqlite_master WHERE name = 'Old'")), 0);
}

TEST_F(StoreTest, OutboxReplacesTheSameRecordAndKeepsPayments) {
    auto db = run(LocalStore::db());
    // Six entries go in and five stay. The second patient p1 replaces the first, the two payments
    // have record ids of their own, and visit v1 of c:other is not touched by the one of c:u.
    run(enqueueAll(db, {op("c:u", "patient", "p1", "{\"Name\":\"first\"}"), op("c:u", "visit", "v1"),
                        op("c:u", "pay", "pay1"), op("c:u", "pay", "pay2"), op("c:other", "visit", "v1"),
                        op("c:u", "patient", "p1", "{\"Name\":\"second\"}")}));
    const auto mine = run(LocalStore::pending("c:u"));
    QStringList seen;
    for (const PendingOp& o : mine) seen << o.kind + ":" + o.recordId;
    EXPECT_EQ(seen, (QStringList{"visit:v1", "pay:pay1", "pay:pay2", "patient:p1"}));
    EXPECT_EQ(mine.back().payloadJson, "{\"Name\":\"second\"}");
    // The replacing entry is a new row with a higher id, not an update in place, so it moves
    // behind pay2 in the order of sending.
    EXPECT_GT(mine.back().id, mine[2].id);
    EXPECT_EQ(run(LocalStore::pendingCount("c:u")), 4);
    EXPECT_EQ(run(LocalStore::pendingCount("c:other")), 1);
    const auto scopes = run(LocalStore::pendingScopes());
    ASSERT_EQ(scopes.size(), 2);
    EXPECT_EQ(scopes[0], (std::pair<QString, qint64>{"c:u", 4}));
    EXPECT_EQ(scopes[1], (std::pair<QString, qint64>{"c:other", 1}));
}

TEST_F(StoreTest, OutboxEntryRoundTripAndUpdates) {
    const QDateTime at(QDate(2025, 1, 2), QTime(3, 4, 5));
    PendingOp o = op("c:u", "appt", "a1");
    o.createdAt = at;
    auto db = run(LocalStore::db());
    run(enqueueAll(db, {o}));
    // value(0) gives a default entry when the list is empty, so a lost entry fails the checks
    // below instead of reading past the end.
    PendingOp stored = run(LocalStore::pending("c:u")).value(0);
    EXPECT_GT(stored.id, 0);
    EXPECT_EQ(stored.createdAt, at);
    EXPECT_EQ(stored.attempts, 0);
    EXPECT_FALSE(stored.lastError.has_value());
    stored.attempts = 2;
    stored.lastError = "refused";
    run(LocalStore::updateOp(stored));
    const PendingOp again = run(LocalStore::pending("c:u")).value(0);
    EXPECT_EQ(again.attempts, 2);
    EXPECT_EQ(again.lastError, std::optional<QString>("refused"));
    run(LocalStore::deleteOp(again.id));
    // Deleting an id that does not exist is no error.
    run(LocalStore::deleteOp(987654));
    EXPECT_TRUE(run(LocalStore::pending("c:u")).isEmpty());
}

TEST_F(StoreTest, EnqueueJoinsTheCallersTransaction) {
    auto db = run(LocalStore::db());
    EXPECT_THROW(run(db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
                     QCoro::Task<> t = LocalStore::enqueue(tx, op("c:u", "visit", "v9"));
                     co_await t;
                     // Thrown after the entry was written: the rollback must take the entry along,
                     // and the exception must still reach the caller. An enqueue outside `tx`
                     // would leave an entry for a record that was never saved.
                     throw std::runtime_error("the record write failed");
                 })),
                 std::runtime_error);
    EXPECT_EQ(run(LocalStore::pendingCount("c:u")), 0);
}

TEST_F(StoreTest, KeyValueEntries) {
    const QDateTime at(QDate(2025, 6, 7), QTime(8, 9, 10));
    Clock::setSource([at] { return at; });
    // The keys are out of alphabetical order on purpose of the comparison: ordered_json compares
    // them in sequence, so the stored text has to keep "z" before "a".
    const nlohmann::ordered_json value = {{"z", 1}, {"a", {1, 2.5, "x"}}, {"on", true}};
    run(LocalStore::setJson("ui.quick", value));
    Clock::setSource({});
    EXPECT_EQ(run(LocalStore::getJson("ui.quick")), std::optional(value));
    auto db = run(LocalStore::db());
    EXPECT_EQ(run(db->rows("SELECT UpdatedAt FROM KvRow WHERE Key = 'ui.quick'")).value(0).value("UpdatedAt"),
              "2025-06-07T08:09:10");
    // A stored null, a text that is not JSON and a missing key all read as no value, without an
    // exception.
    run(LocalStore::setJson("nothing", nullptr));
    EXPECT_FALSE(run(LocalStore::getJson("nothing")).has_value());
    run(db->exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES ('bad', '{not json', 't')"));
    EXPECT_FALSE(run(LocalStore::getJson("bad")).has_value());
    EXPECT_FALSE(run(LocalStore::getJson("missing")).has_value());
}

class TakeOverTest : public StoreTest {
  protected:
    // The shared file of an older installation, used by two users of clinic "c1".
    void SetUp() override {
        StoreTest::SetUp();
        // Opened directly, not through LocalStore, so that no owner is current and no take-over
        // has run yet.
        auto db = run(ClinicDb::open(file("clinic.db"), dbKey()));
        // P1 has I1 and V1, P2 has V2, P3 has I3 and V3, and P4 has nothing that refers to it.
        for (const char* p : {"P1", "P2", "P3", "P4"}) insertRow(*db, "MedPatient", {{"Id", p}});
        insertRow(*db, "MedPatientIdent", {{"Id", "I1"}, {"PatientId", "P1"}});
        insertRow(*db, "MedPatientIdent", {{"Id", "I3"}, {"PatientId", "P3"}});
        insertRow(*db, "MedVisit", {{"Id", "V1"}, {"PatientId", "P1"}});
        insertRow(*db, "MedVisit", {{"Id", "V2"}, {"PatientId", "P2"}});
        insertRow(*db, "MedVisit", {{"Id", "V3"}, {"PatientId", "P3"}});
        // Alice reaches V1 and P1 through her visit, and V2 and P2 only through the VisitId in the
        // payload of PAY1. Her second scope differs in case, and PAY2 has a payload that cannot be
        // parsed; both entries must still move.
        run(enqueueAll(db,
                       {op("c1:alice", "visit", "V1"), op("C1:Alice", "pay", "PAY1", "{\"VisitId\":\"V2\"}"),
                        op("c1:alice", "pay", "PAY2", "not json"), op("c1:bob", "patient", "P3")}));
        for (const char* k : {"c1:alice:login-snapshot", "c1:bob:login-snapshot", "c1:bob:cash-days",
                              "c1:lab-tests", "c2:lab-tests", "ui.theme", "med.pull.c1", "med.epoch.c1"}) {
            run(db->exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES (?, '1', 't')", {k}));
        }
        run(db->close());
    }
};

TEST_F(TakeOverTest, KeepsOnlyTheOwnersEntriesAndTheirRecords) {
    run(LocalStore::useOwner("C1:Alice"));
    auto db = run(LocalStore::db());
    EXPECT_EQ(db->path(), file(LocalStore::ownerFile("c1:alice")));
    EXPECT_EQ(ids(*db, "SELECT RecordId FROM PendingOp"), (QStringList{"PAY1", "PAY2", "V1"}));
    // V2 has no outbox entry of its own; it comes along because PAY1 names it, and brings P2. V3
    // and P3 belong to Bob's entry, and P4 to nobody's.
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedVisit"), (QStringList{"V1", "V2"}));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatient"), (QStringList{"P1", "P2"}));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatientIdent"), (QStringList{"I1"}));
    // Bob's keys, those of clinic c2 and the med.pull and med.epoch entries are left out.
    EXPECT_EQ(ids(*db, "SELECT Key FROM KvRow"),
              (QStringList{"c1:alice:login-snapshot", "c1:lab-tests", "ui.theme"}));
    // Bob's entry still waits in the shared file, which therefore stays.
    EXPECT_TRUE(QFile::exists(file("clinic.db")));
    auto shared = run(ClinicDb::open(file("clinic.db"), dbKey()));
    EXPECT_EQ(ids(*shared, "SELECT Scope FROM PendingOp"), (QStringList{"c1:bob"}));
    run(shared->close());

    run(LocalStore::useOwner("c1:bob"));
    auto bobs = run(LocalStore::db());
    EXPECT_EQ(ids(*bobs, "SELECT Id FROM MedPatient"), (QStringList{"P3"}));
    // The clinic's lab tests and ui.theme reach Bob as well, so Alice's take-over copied them and
    // did not remove them from the shared file.
    EXPECT_EQ(ids(*bobs, "SELECT Key FROM KvRow"),
              (QStringList{"c1:bob:cash-days", "c1:bob:login-snapshot", "c1:lab-tests", "ui.theme"}));
    // Bob's was the last waiting entry; with the outbox of the shared file empty, the file is
    // deleted.
    EXPECT_FALSE(QFile::exists(file("clinic.db")));
}

TEST_F(TakeOverTest, NotRunWhenTheOwnersFileExistsOrInTheDemo) {
    // An empty file under the owner's name is enough to prevent the take-over: Alice's three
    // entries stay in the shared file and her outbox counts 0.
    auto own = run(ClinicDb::open(file(LocalStore::ownerFile("c1:alice")), dbKey()));
    run(own->close());
    run(LocalStore::useOwner("c1:alice"));
    auto db = run(LocalStore::db());
    EXPECT_EQ(run(db->scalarInt("SELECT count(*) FROM PendingOp")), 0);
    run(LocalStore::useOwner("c1:bob"));
    // The demo is entered before anything is opened for Bob. Choosing him alone creates no file,
    // and opening the demo leaves the shared one alone.
    run(LocalStore::useDemo(true));
    run(LocalStore::db());
    EXPECT_FALSE(QFile::exists(file(LocalStore::ownerFile("c1:bob"))));
    EXPECT_TRUE(QFile::exists(file("clinic.db")));
}

TEST_F(StoreTest, FailedTakeOverWorksOnTheSharedFile) {
    {
        SqliteConn c(file("clinic.db"), otherKey());
        c.exec("CREATE TABLE Old (x)");
    }
    run(LocalStore::useOwner("c1:alice"));
    auto db = run(LocalStore::db());
    // With the shared file unreadable there is nothing to take over, so the store sets it aside
    // and works on a new clinic.db. No owner's file may be left behind, since its presence would
    // keep a later take-over from running.
    EXPECT_EQ(db->path(), file("clinic.db"));
    EXPECT_FALSE(QFile::exists(file(LocalStore::ownerFile("c1:alice"))));
    const auto aside = LocalStore::takeSetAsideFile();
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(aside->startsWith(file("clinic.db") + ".unreadable-"));
}

}  // namespace
