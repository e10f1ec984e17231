// Dropping an outbox entry for good: the entry goes and, unless another entry of the record waits,
// so does the record's dirty mark, after which the server's copy replaces the local one again.
#include <gtest/gtest.h>

#include "data/med_store_fixture.h"

using testing_support::run;

class MedStoreDrop : public MedStoreTest {
  protected:
    PendingOp queuedOf(const QString& kind, const QString& recordId) {
        run(db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) VALUES "
                     "(?, ?, ?, '{}', '', '2026-03-01T09:00:00')",
                     {scope, kind, recordId}));
        PendingOp op = PendingOp::make(scope, kind, recordId, "{}", "");
        op.id = value("SELECT MAX(Id) FROM PendingOp").toLongLong();
        return op;
    }
    long long dirty(const QString& table, const QString& id) {
        return value("SELECT Dirty FROM " + table + " WHERE Id = ?", {id}).toLongLong();
    }
    void serverSends(const QString& id, const QString& name, long long stamp) {
        OJson row{{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"ServerStamp", stamp}};
        run(MedStore::applyServer(slug, {row}));
    }
    QString nameOf(const QString& id) {
        return value("SELECT Name FROM MedPatient WHERE Id = ?", {id}).toString();
    }
};

TEST_F(MedStoreDrop, TheDroppedChangeNoLongerHoldsBackTheServersCopy) {
    MedPatient p;
    p.Name = "Rana local";
    run(MedStore::save(p));
    ASSERT_EQ(outbox().size(), 1);
    serverSends(p.Id, "Rana server", 40);
    EXPECT_EQ(nameOf(p.Id), "Rana local");  // a dirty row is not overwritten

    run(MedStore::dropPending(outbox().first()));
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(dirty("MedPatient", p.Id), 0);
    serverSends(p.Id, "Rana server", 41);
    EXPECT_EQ(nameOf(p.Id), "Rana server");
}

TEST_F(MedStoreDrop, ALaterEntryOfTheSameRecordKeepsItDirty) {
    insertRow(*db, "MedAppt", {{"Id", "a1"}, {"Scope", slug}, {"Dirty", 1}});
    const PendingOp older = queuedOf("appt", "a1");
    const PendingOp newer = queuedOf("appt", "a1");
    run(MedStore::dropPending(older));
    EXPECT_EQ(dirty("MedAppt", "a1"), 1);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox().first().id, newer.id);
    run(MedStore::dropPending(newer));
    EXPECT_EQ(dirty("MedAppt", "a1"), 0);
}

TEST_F(MedStoreDrop, EachKindClearsItsOwnTableAndMoneyEntriesOnlyLeaveTheOutbox) {
    const struct {
        const char* kind;
        const char* table;
    } cases[] = {{"visit", "MedVisit"}, {"result", "MedResult"}, {"att", "MedAttachment"}, {"appt", "MedAppt"}};
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.kind) + "-1";
        insertRow(*db, c.table, {{"Id", id}, {"Scope", slug}, {"Dirty", 1}});
        run(MedStore::dropPending(queuedOf(c.kind, id)));
        EXPECT_EQ(dirty(c.table, id), 0) << c.kind;
    }
    insertRow(*db, "MedVisit", {{"Id", "v9"}, {"Scope", slug}, {"Dirty", 1}});
    run(MedStore::dropPending(queuedOf("pay", "v9")));
    EXPECT_EQ(dirty("MedVisit", "v9"), 1);
    EXPECT_TRUE(outbox().isEmpty());
}
