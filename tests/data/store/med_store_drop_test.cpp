// Dropping an outbox entry for good: the entry goes and, unless another entry of the record waits,
// so does the record's dirty mark, after which the server's copy replaces the local one again.
#include <gtest/gtest.h>

#include "core/text/js.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"

using testing_support::run;

// The helpers below write to the outbox and the tables and read single columns back, so the checks
// compare what is stored and not what an object in memory still holds.
class MedStoreDrop : public MedStoreTest {
  protected:
    // Writes the entry with plain SQL, so the record itself is not touched: no dirty mark and no
    // pending amount comes with it. A test that needs the record dirty must set that on the row
    // itself. The payload is an empty object, which means a money entry made here carries no
    // amount.
    PendingOp queuedOf(const QString& kind, const QString& recordId) {
        run(
            db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) VALUES "
                     "(?, ?, ?, '{}', '', '2026-03-01T09:00:00')",
                     {scope, kind, recordId}));
        PendingOp op = PendingOp::make(scope, kind, recordId, "{}", "");
        // The id is assigned by the insert, so it is read back as the highest one. This holds only
        // while nothing else adds to the outbox between the two statements.
        op.id = value("SELECT MAX(Id) FROM PendingOp").toLongLong();
        return op;
    }
    // The table name is joined into the text because SQL cannot bind an identifier; the id is
    // bound as a value.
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
    // The row is still dirty here, so this copy has to be held back even though it comes with a
    // server stamp.
    serverSends(p.Id, "Rana server", 40);
    EXPECT_EQ(nameOf(p.Id), "Rana local");  // a dirty row is not overwritten

    run(MedStore::dropPending(outbox().first()));
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(dirty("MedPatient", p.Id), 0);
    // The same name is sent again under a higher stamp, 41 after 40. The only other thing that
    // changed since the refused copy is the drop, so the new name shows that the drop opened the
    // row.
    serverSends(p.Id, "Rana server", 41);
    EXPECT_EQ(nameOf(p.Id), "Rana server");
}

TEST_F(MedStoreDrop, ALaterEntryOfTheSameRecordKeepsItDirty) {
    // The row is made dirty by hand, because queuedOf writes to the outbox alone.
    insertRow(*db, "MedAppt", {{"Id", "a1"}, {"Scope", slug}, {"Dirty", 1}});
    const PendingOp older = queuedOf("appt", "a1");
    const PendingOp newer = queuedOf("appt", "a1");
    // Both entries have the same kind and record and differ only in their id. Dropping by kind and
    // record would take both, so the surviving id is compared as well.
    run(MedStore::dropPending(older));
    EXPECT_EQ(dirty("MedAppt", "a1"), 1);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox().first().id, newer.id);
    // No entry of the record is left after this one, so now the mark must go.
    run(MedStore::dropPending(newer));
    EXPECT_EQ(dirty("MedAppt", "a1"), 0);
}

// An entry's kind decides which table loses its dirty mark. A wrong pairing would leave the mark
// in the right table and show up in the loop.
TEST_F(MedStoreDrop, EachKindClearsItsOwnTableAndMoneyEntriesOnlyLeaveTheOutbox) {
    const struct {
        const char* kind;
        const char* table;
    } cases[] = {
        {"visit", "MedVisit"}, {"result", "MedResult"}, {"att", "MedAttachment"}, {"appt", "MedAppt"}};
    for (const auto& c : cases) {
        // Each kind gets its own id, such as visit-1, so that no entry of another round can keep
        // the record dirty.
        const QString id = QString::fromLatin1(c.kind) + "-1";
        insertRow(*db, c.table, {{"Id", id}, {"Scope", slug}, {"Dirty", 1}});
        run(MedStore::dropPending(queuedOf(c.kind, id)));
        EXPECT_EQ(dirty(c.table, id), 0) << c.kind;
    }
    insertRow(*db, "MedVisit", {{"Id", "v9"}, {"Scope", slug}, {"Dirty", 1}});
    // A payment is not an edit of the visit's own fields. Dropping it must leave Dirty at 1, or a
    // local edit of that visit could be overwritten by the server's copy.
    run(MedStore::dropPending(queuedOf("pay", "v9")));
    EXPECT_EQ(dirty("MedVisit", "v9"), 1);
    EXPECT_TRUE(outbox().isEmpty());
}

// ---- Dropped payments: what will never reach the server no longer lowers the due.

class MedStoreDropPay : public MedStoreDrop {
  protected:
    // A billed record of 100 with nothing paid yet, visit or ticket.
    struct Billed {
        const char* name;
        const char* table;
    };
    // The order matters: tests use kinds[0] for the visit and kinds[1] for the ticket, and the
    // loop that sums what the patient owes expects the visit to be stored first.
    static constexpr Billed kinds[] = {{"visit", "MedVisit"}, {"ticket", "MedAppt"}};

    // Starts from the record's own toRow, so the columns a test does not name hold the defaults of
    // a new record. The bill can be replaced as a whole by passing another map.
    void store(const Billed& k, const QString& id,
               const QVariantMap& bill = {{"BillIid", 7}, {"BillTotal", 100.0}}) {
        const QDateTime at(QDate(2026, 3, 10), QTime(10, 0));
        QVariantMap row;
        if (QString::fromLatin1(k.table) == "MedVisit") {
            MedVisit v;
            v.VisitDate = at;
            row = v.toRow().toMap();
        } else {
            MedAppt t;
            t.StartAt = at;
            t.DeptId = "lab";  // a department ticket: its due counts in what the patient owes
            row = t.toRow().toMap();
        }
        // These inserts come after toRow because a later value replaces an earlier one under the
        // same key. In the other order the new record's own id and empty bill would win.
        row.insert({{"Id", id}, {"Scope", slug}, {"PatientId", "p1"}});
        row.insert(bill);
        run(db->upsert(k.table, row));
    }
    // Loads the record again for each payment, so a second payment starts from the amounts the
    // first one stored. The result is dereferenced unchecked, so store must have run for this id.
    void pay(const Billed& k, const QString& id, double amount) {
        if (QString::fromLatin1(k.table) == "MedVisit") {
            MedVisit v = *run(MedStore::getVisit(id));
            run(MedStore::queuePay(v, amount));
        } else {
            MedAppt t = *run(MedStore::getAppt(id));
            run(MedStore::queueApptPay(t, amount));
        }
    }
    // Takes the due from the loaded record's own calculation, while pendingOf reads the bare
    // column. Checking both shows that the stored amount and what is made of it agree.
    double dueOf(const Billed& k, const QString& id) {
        return QString::fromLatin1(k.table) == "MedVisit" ? run(MedStore::getVisit(id))->due()
                                                          : run(MedStore::getAppt(id))->due();
    }
    double pendingOf(const Billed& k, const QString& id) {
        return value(QStringLiteral("SELECT PendingPaid FROM ") + k.table + " WHERE Id = ?", {id}).toDouble();
    }
    // Keeps the order of the outbox. Callers rely on the earliest payment standing first, for
    // instance to know that element 0 is the 40 and element 1 the 25.5.
    QList<PendingOp> pays() {
        QList<PendingOp> out;
        for (const PendingOp& op : outbox())
            if (op.kind == "pay") out << op;
        return out;
    }
};

TEST_F(MedStoreDropPay, ADroppedPaymentNoLongerCountsWhileAnotherStillDoes) {
    for (const Billed& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString id = QString::fromLatin1(k.name) + "-1";
        store(k, id);
        pay(k, id, 40);
        pay(k, id, 25.5);
        // 100 billed, less the pending 40 and 25.5, leaves 34.5.
        ASSERT_DOUBLE_EQ(dueOf(k, id), 34.5);
        const QList<PendingOp> queued = pays();
        ASSERT_EQ(queued.size(), 2);

        // Only the 40 comes back: the pending amount falls from 65.5 to 25.5 and the due rises
        // from 34.5 to 74.5.
        run(MedStore::dropPending(queued[0]));
        EXPECT_DOUBLE_EQ(pendingOf(k, id), 25.5);
        EXPECT_DOUBLE_EQ(dueOf(k, id), 74.5);
        ASSERT_EQ(pays().size(), 1);
        EXPECT_EQ(pays()[0].id, queued[1].id);

        run(MedStore::dropPending(queued[1]));
        // Compared exactly and not within a tolerance, since a tiny remainder would still count as
        // something pending.
        EXPECT_EQ(pendingOf(k, id), 0);
        EXPECT_DOUBLE_EQ(dueOf(k, id), 100);
        EXPECT_TRUE(outbox().isEmpty());
        // The visit of the first round still owes its 100 beside the ticket.
        EXPECT_EQ(run(MedStore::owedByPatient(slug)).value("p1"),
                  QString::fromLatin1(k.table) == "MedVisit" ? 100 : 200);
    }
}

TEST_F(MedStoreDropPay, ThePendingAmountNeverGoesBelowZero) {
    store(kinds[0], "v1");
    pay(kinds[0], "v1", 40);
    // Puts the column out of step with the outbox: the entry carries 40 but only 10 is shown as
    // pending. Plain subtraction would give -30 and raise the due to 130, above the bill.
    run(db->exec("UPDATE MedVisit SET PendingPaid = 10 WHERE Id = 'v1'"));
    run(MedStore::dropPending(pays()[0]));
    EXPECT_EQ(pendingOf(kinds[0], "v1"), 0);
    EXPECT_DOUBLE_EQ(dueOf(kinds[0], "v1"), 100);
}

TEST_F(MedStoreDropPay, APaymentTheServerTookMeanwhileIsNotTakenBackTwice) {
    store(kinds[0], "v1");
    pay(kinds[0], "v1", 40);
    pay(kinds[0], "v1", 25.5);
    const QList<PendingOp> queued = pays();
    ASSERT_EQ(queued.size(), 2);
    // The push acknowledged and deleted the first entry while the page still listed it.
    run(MedStore::markPaid("v1", 40, 40, queued[0].id));
    // The entry is no longer in the outbox, though the caller still holds it. Taking its 40 off
    // again would eat the other payment's 25.5 and lift the due from 34.5 to 60.
    run(MedStore::dropPending(queued[0]));
    EXPECT_DOUBLE_EQ(pendingOf(kinds[0], "v1"), 25.5);
    EXPECT_DOUBLE_EQ(dueOf(kinds[0], "v1"), 34.5);
    EXPECT_EQ(pays().size(), 1);
}

// Lowering the amount and deleting the entry must succeed or fail together. If the entry went
// alone, its 40 would stay pending with nothing left to send or drop.
TEST_F(MedStoreDropPay, AFailedLoweringKeepsTheEntry) {
    store(kinds[0], "v1");
    pay(kinds[0], "v1", 40);
    // The trigger makes an update of a visit row fail inside the database, which reaches the
    // failure path without changing the store's code. Being temporary, it belongs to this
    // connection only.
    run(
        db->exec("CREATE TEMP TRIGGER refuse_visit BEFORE UPDATE ON main.MedVisit BEGIN SELECT "
                 "RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(run(MedStore::dropPending(pays()[0])));
    run(db->exec("DROP TRIGGER refuse_visit"));
    EXPECT_EQ(pays().size(), 1);
    EXPECT_DOUBLE_EQ(pendingOf(kinds[0], "v1"), 40);
    EXPECT_DOUBLE_EQ(dueOf(kinds[0], "v1"), 60);
}

// Amounts of cents summed and taken away as binary fractions leave a remainder (0.1 + 0.2 is not
// 0.3): once every payment is either taken by the server or dropped, nothing stays pending, and the
// row no longer holds itself back from the clean-up before a full pull.
TEST_F(MedStoreDropPay, CentsPaidAndThenTakenOrDroppedLeaveNothingPending) {
    for (const Billed& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString id = QString::fromLatin1(k.name) + "-cents";
        store(k, id);
        double paid = 0;
        // Each round adds 0.1 + 0.2 + 0.7 = 1.0, so 40 rounds queue 120 entries worth exactly 40.
        // Many small steps give rounding errors room to pile up.
        for (int round = 0; round < 40; ++round)
            for (const double amount : {0.1, 0.2, 0.7}) pay(k, id, amount);
        EXPECT_EQ(pendingOf(k, id), 40.0);
        const QList<PendingOp> queued = pays();
        ASSERT_EQ(queued.size(), 120);
        for (qsizetype i = 0; i < queued.size(); ++i) {
            // The amount comes from the queued payload, so the server is said to take just what
            // the entry would have sent.
            const double amount = Js(*jsontext::parse(queued[i].payloadJson)).d(QStringLiteral("Amount"));
            // Payments repeat in threes, so remainder 1 picks the 0.2 of each round: 40 of them
            // are taken by the server, and the 80 of 0.1 and 0.7 are dropped. Mixing both ways out
            // exercises both subtractions on one column.
            if (i % 3 == 1) {
                // The third argument of markPaid is the total paid so far, hence the running sum.
                paid += amount;
                run(MedStore::markPaid(id, amount, paid, queued[i].id));
            } else {
                run(MedStore::dropPending(queued[i]));
            }
        }
        EXPECT_TRUE(pays().isEmpty());
        EXPECT_EQ(pendingOf(k, id), 0);
        // Clears the other reason for keeping a row, so that only a leftover pending amount could
        // still hold it back from the reset.
        run(db->exec(QStringLiteral("UPDATE ") + k.table + " SET Dirty = 0 WHERE Id = ?", {id}));
        run(MedStore::resetForFullPull(slug));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + k.table + " WHERE Id = ?", {id}).toInt(),
                  0);
    }
}

// The amount the record in hand shows pending is the stored one, in cents.
TEST_F(MedStoreDropPay, ThePendingAmountOfTheRecordInHandIsTheStoredOne) {
    store(kinds[0], "v1");
    MedVisit v = *run(MedStore::getVisit("v1"));
    // The same object is used for all ten payments, unlike in pay, so queuePay has to keep it up
    // to date. Adding 0.1 ten times in binary gives slightly less than 1, which the exact
    // comparison would catch.
    for (int i = 0; i < 10; ++i) run(MedStore::queuePay(v, 0.1));
    EXPECT_EQ(v.PendingPaid, 1.0);
    EXPECT_EQ(pendingOf(kinds[0], "v1"), 1.0);
    EXPECT_EQ(run(MedStore::getVisit("v1"))->PendingPaid, 1.0);
}

// ---- Dropped bill requests: a record whose request will never reach the server waits for no bill.

class MedStoreDropBill : public MedStoreDropPay {
  protected:
    // Not billed yet, with 80 of charges to bill.
    void storeUnbilled(const Billed& k, const QString& id) {
        // This map takes the place of the default bill of 100, so the row has no bill id or total
        // and its due comes from the charge line: 1 x 80.
        store(k, id,
              {{"ChargesJson", R"([{"SrvId":11,"Text":"Consultation","Qty":1,"Price":80,"Discount":0}])"}});
    }
    // Loads the record first, as pay does, so a repeated request sees the waiting flag the earlier
    // one stored.
    void requestBill(const Billed& k, const QString& id) {
        if (QString::fromLatin1(k.table) == "MedVisit") {
            MedVisit v = *run(MedStore::getVisit(id));
            run(MedStore::queueBill(v));
        } else {
            MedAppt t = *run(MedStore::getAppt(id));
            run(MedStore::queueApptBill(t));
        }
    }
    bool waitsForBill(const Billed& k, const QString& id) {
        return QString::fromLatin1(k.table) == "MedVisit" ? run(MedStore::getVisit(id))->BillQueued
                                                          : run(MedStore::getAppt(id))->BillQueued;
    }
    // 0 stands for a record without a bill.
    long long billOf(const Billed& k, const QString& id) {
        return value(QStringLiteral("SELECT BillIid FROM ") + k.table + " WHERE Id = ?", {id}).toLongLong();
    }
    QList<PendingOp> bills() {
        QList<PendingOp> out;
        for (const PendingOp& op : outbox())
            if (op.kind == "bill") out << op;
        return out;
    }
};

TEST_F(MedStoreDropBill, ADroppedRequestLeavesTheRecordAsBeforeIt) {
    for (const Billed& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString id = QString::fromLatin1(k.name) + "-1";
        storeUnbilled(k, id);
        const double due = dueOf(k, id);
        ASSERT_DOUBLE_EQ(due, 80);
        // Remembered and not assumed, because the drop has to restore whatever mark the row had
        // before the request.
        const long long dirtyBefore = dirty(k.table, id);
        requestBill(k, id);
        ASSERT_TRUE(waitsForBill(k, id));
        ASSERT_EQ(bills().size(), 1);

        run(MedStore::dropPending(bills()[0]));
        EXPECT_TRUE(outbox().isEmpty());
        EXPECT_FALSE(waitsForBill(k, id));
        EXPECT_EQ(billOf(k, id), 0);
        EXPECT_DOUBLE_EQ(dueOf(k, id), due);
        EXPECT_EQ(dirty(k.table, id), dirtyBefore);
        // The bill can be asked for again.
        requestBill(k, id);
        EXPECT_TRUE(waitsForBill(k, id));
        // Empties the outbox for the next round, which expects to find exactly one bill entry
        // after its own request.
        run(MedStore::dropPending(bills()[0]));
    }
}

TEST_F(MedStoreDropBill, ARequestThatStillWaitsKeepsTheRecordWaiting) {
    for (const Billed& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString id = QString::fromLatin1(k.name) + "-2";
        storeUnbilled(k, id);
        requestBill(k, id);
        const PendingOp older = bills()[0];
        // Added with plain SQL because a second requestBill would replace the first entry, and two
        // are needed side by side.
        const PendingOp newer = queuedOf("bill", id);
        // The flag belongs to the record and not to one entry, so it may be cleared only when no
        // other bill entry of that record is left.
        run(MedStore::dropPending(older));
        EXPECT_TRUE(waitsForBill(k, id));
        ASSERT_EQ(bills().size(), 1);
        EXPECT_EQ(bills()[0].id, newer.id);
        run(MedStore::dropPending(newer));
        EXPECT_FALSE(waitsForBill(k, id));
    }
}

TEST_F(MedStoreDropBill, AnEntryAlreadyGoneChangesNothing) {
    const Billed& visit = kinds[0];
    // The server issued the bill and the push deleted the entry while the page still listed it.
    storeUnbilled(visit, "v1");
    requestBill(visit, "v1");
    const PendingOp issued = bills()[0];
    // Stores bill 31 with a total of 80 and deletes the entry by its id.
    run(MedStore::markBilled("v1", 31, 80, 0, 0, 80, 0, QString(), std::nullopt, 0, issued.id));
    // Must find the entry gone and leave the row alone; otherwise a late drop could undo the bill
    // just issued.
    run(MedStore::dropPending(issued));
    EXPECT_EQ(billOf(visit, "v1"), 31);
    EXPECT_FALSE(waitsForBill(visit, "v1"));
    EXPECT_DOUBLE_EQ(dueOf(visit, "v1"), 80);

    // Asked for again meanwhile: the new request replaced the listed one, and it still waits.
    storeUnbilled(visit, "v2");
    requestBill(visit, "v2");
    const PendingOp listed = bills()[0];
    requestBill(visit, "v2");
    ASSERT_NE(bills()[0].id, listed.id);
    // The listed entry matches the new one in kind and record, so only its id tells that it is
    // gone. Clearing the flag here would leave a request in the outbox for a record that no longer
    // says it waits.
    run(MedStore::dropPending(listed));
    EXPECT_TRUE(waitsForBill(visit, "v2"));
    EXPECT_EQ(bills().size(), 1);
}

// The same all-or-nothing rule as for payments, here on a ticket: an entry deleted without
// clearing the flag would leave the record waiting for a bill nobody will ask for.
TEST_F(MedStoreDropBill, AFailedClearingKeepsTheEntry) {
    storeUnbilled(kinds[1], "t1");
    requestBill(kinds[1], "t1");
    run(
        db->exec("CREATE TEMP TRIGGER refuse_ticket BEFORE UPDATE ON main.MedAppt BEGIN SELECT "
                 "RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(run(MedStore::dropPending(bills()[0])));
    run(db->exec("DROP TRIGGER refuse_ticket"));
    EXPECT_EQ(bills().size(), 1);
    EXPECT_TRUE(waitsForBill(kinds[1], "t1"));
}
