/*
 * Checks what the local store does once the server has accepted a pushed change: the row takes the
 * server's version or stamp, Dirty clears unless a later outbox entry waits, and later entries
 * edited from the same base are rebased. Most tests write a row and its PendingOp entries
 * directly, pass one entry to a mark function, then read back the row, the payloads and the
 * in-memory own-change maps. The order of the queued() calls is part of each test, because it
 * decides which entry is the later one. The maps are not tied to the tables, so emptying a table
 * leaves them filled until med_store::clearMemory() is called.
 */
#include <gtest/gtest.h>

#include "data/store/med_store_internal.h"

#include <functional>
#include <optional>

#include "data/med_store_fixture.h"
#include "data/records/json_text.h"

using testing_support::run;

namespace {

class MedStoreAck : public MedStoreTest {
  protected:
    // The table name is joined into the SQL because an identifier cannot be a bound parameter; the
    // id is bound. An id without a row gives an empty DbRow, since first() must not be called on
    // an empty list.
    DbRow row(const QString& table, const QString& id) {
        const QList<DbRow> r = rows("SELECT * FROM " + table + " WHERE Id = ?", {id});
        return r.isEmpty() ? DbRow() : r.first();
    }
    long long dirty(const QString& table, const QString& id) {
        return row(table, id).value("Dirty").toLongLong();
    }

    // An outbox entry written as it stands (several entries of one record can exist only this way).
    PendingOp queued(const QString& kind, const QString& recordId, const QString& payload,
                     const QString& inScope = scope) {
        run(
            db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt) VALUES "
                     "(?, ?, ?, ?, "
                     "'', '2026-03-01T09:00:00')",
                     {inScope, kind, recordId, payload}));
        PendingOp op = PendingOp::make(inScope, kind, recordId, payload, "");
        // The op is rebuilt from the arguments, so only its id has to come from the table. Taking
        // the highest one relies on ids growing with each insert and on nothing else inserting in
        // between.
        op.id = value("SELECT MAX(Id) FROM PendingOp").toLongLong();
        return op;
    }
    // Gives the stored text unparsed, so that comparisons also cover the order of the keys and the
    // spacing.
    QString payloadOf(qint64 id) {
        return value("SELECT PayloadJson FROM PendingOp WHERE Id = ?", {id}).toString();
    }
    // The row's Scope is the slug, while an outbox entry carries the fixture's scope, a different
    // value. Dirty starts at 1, as after a local save, so that an acknowledgement has something to
    // clear.
    void storedPatient(const QString& id, long long stamp) {
        insertRow(*db, "MedPatient",
                  {{"Id", id}, {"Scope", slug}, {"Dirty", 1}, {"ServerStamp", stamp}, {"Name", "Rana"}});
    }
    // The verify code is spliced into raw JSON text, so it must not hold quotes or backslashes. It
    // sits inside RxJson rather than in a column of its own, which is why tests read it back
    // through MedVisit::fromRow.
    void storedVisit(const QString& id, long long version, const QString& verifyCode = "OLD") {
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", "p1"},
                   {"Dirty", 1},
                   {"Version", version},
                   {"Complaint", "Cough"},
                   {"VisitDate", "2026-03-01T09:00:00"},
                   {"CreatedAt", "2026-03-01T09:00:00"},
                   {"UpdatedAt", "2026-03-01T09:00:00"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"RxJson", R"({"Id":"rx1","Notes":"","VerifyCode":")" + verifyCode +
                                  R"(","Lines":[{"Drug":"Paracetamol"}]})"}});
    }
    // Tells a missing entry from a default one, which value() alone would give for an unknown id.
    // The result is a copy, so it does not follow later acknowledgements; tests ask again after
    // each.
    std::optional<med_store::OwnStamps> ownStamps(const QString& id) {
        const auto& map = med_store::_ownPatientStamps();
        return map.contains(id) ? std::optional(map.value(id)) : std::nullopt;
    }
    // The visit counterpart of ownStamps(). A patient's chain keeps the set of earlier stamps,
    // whereas a visit's keeps just the first base and the latest version.
    std::optional<med_store::OwnSteps> ownSteps(const QString& id) {
        const auto& map = med_store::_ownVisitSteps();
        return map.contains(id) ? std::optional(map.value(id)) : std::nullopt;
    }
};

// ---- patients

TEST_F(MedStoreAck, APatientSavedTwiceWhileItsPushIsInFlightStaysDirtyUntilTheSecondAcknowledgement) {
    insertRow(*db, "MedPatient",
              {{"Id", "p1"},
               {"Scope", slug},
               {"ServerStamp", 3},
               {"Name", "Rana"},
               {"CreatedAt", "2026-01-01T00:00:00"},
               {"UpdatedAt", "2026-01-01T00:00:00"},
               {"SafetyJson", "[]"}});
    // Reading the record from its row gives it ServerStamp 3, which save() then writes into the
    // payload as BaseStamp.
    MedPatient p = MedPatient::fromRow(row("MedPatient", "p1"));
    run(MedStore::save(p));
    const PendingOp first = outbox().first();  // the entry being pushed
    p.Name = "Rana Haddad";
    run(MedStore::save(p));  // replaces the queued entry while the first push is in flight
    const PendingOp second = outbox().first();
    // The second save makes a new entry with a higher id, so the acknowledgement below is for an
    // entry that has already left the outbox. Both were edited from stamp 3, because no answer had
    // arrived in between.
    ASSERT_GT(second.id, first.id);
    ASSERT_EQ(jsontext::parse(second.payloadJson)->at("BaseStamp"), 3);

    run(MedStore::markSynced(first, 31, 1, 7));

    const DbRow after = row("MedPatient", "p1");
    // The row takes the stamp, file number and registry state from the reply at once, but stays
    // dirty because the second entry still waits to be sent.
    EXPECT_EQ(after.value("Dirty").toLongLong(), 1);
    EXPECT_EQ(after.value("ServerStamp").toLongLong(), 7);
    EXPECT_EQ(after.value("FileNo").toLongLong(), 31);
    EXPECT_EQ(after.value("RegistryState").toLongLong(), 1);
    OJson expected = *jsontext::parse(second.payloadJson);
    expected["BaseStamp"] = 7;  // in place: the other keys and their order unchanged
    EXPECT_EQ(payloadOf(second.id).toStdString(), jsontext::dump(expected).toStdString());
    auto own = ownStamps("p1");
    ASSERT_TRUE(own);
    // The step from 3 to 7 is recorded as this device's own: the base goes into earlier and the
    // new stamp becomes latest.
    EXPECT_EQ(own->earlier, QSet<long long>{3});
    EXPECT_EQ(own->latest, 7);

    // The waiting entry now has base 7, which equals latest, so the chain is extended: earlier
    // grows from {3} to {3, 7} and latest becomes 8. No later entry is left, so Dirty clears.
    run(MedStore::markSynced(outbox().first(), 31, 1, 8));

    EXPECT_EQ(dirty("MedPatient", "p1"), 0);
    EXPECT_EQ(row("MedPatient", "p1").value("ServerStamp").toLongLong(), 8);
    own = ownStamps("p1");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->earlier, (QSet<long long>{3, 7}));
    EXPECT_EQ(own->latest, 8);
}

TEST_F(MedStoreAck, AStampEqualToTheBaseMakesNoOwnChangeEntry) {
    storedPatient("p1", 5);
    // Base 5 and stamp 5 mean that the server issued no new stamp. There is no step to record, yet
    // the entry counts as acknowledged and the row becomes clean.
    run(MedStore::markSynced(queued("patient", "p1", R"({"Id":"p1","BaseStamp":5})"), 2, 0, 5));
    EXPECT_FALSE(ownStamps("p1"));
    EXPECT_EQ(dirty("MedPatient", "p1"), 0);
}

TEST_F(MedStoreAck, AnOwnChangeChainStartsAfreshWhenTheBaseIsNotTheLastStamp) {
    storedPatient("p1", 3);
    run(MedStore::markSynced(queued("patient", "p1", R"({"BaseStamp":3})"), 1, 0, 7));
    // A base that this device's chain did not produce (a change made elsewhere came in between).
    run(MedStore::markSynced(queued("patient", "p1", R"({"BaseStamp":9})"), 1, 0, 10));
    const auto own = ownStamps("p1");
    ASSERT_TRUE(own);
    // The second base, 9, is not the chain's latest stamp, 7. The stamps 3 and 7 are therefore
    // dropped instead of giving {3, 7, 9}, which would present the change made elsewhere as part
    // of this device's chain.
    EXPECT_EQ(own->earlier, QSet<long long>{9});
    EXPECT_EQ(own->latest, 10);
}

TEST_F(MedStoreAck, OnlyLaterEntriesOfTheSameRecordEditedFromTheSameBaseAreRebased) {
    storedPatient("p1", 3);
    // Each entry after `same` differs from it in one respect that matters: base, scope, kind or
    // record. A rebase that ignored one of these would change a payload it has to leave alone.
    const PendingOp acked = queued("patient", "p1", R"({"Id":"p1","BaseStamp":3})");
    const PendingOp same = queued("patient", "p1", R"({"Id":"p1","BaseStamp":3,"Name":"B"})");
    const PendingOp elsewhere = queued("patient", "p1", R"({"Id":"p1","BaseStamp":9})");
    const PendingOp otherScope = queued("patient", "p1", R"({"BaseStamp":3})", "clinic-a:huda");
    const PendingOp otherKind = queued("visit", "p1", R"({"BaseStamp":3})");
    const PendingOp otherRecord = queued("patient", "p2", R"({"BaseStamp":3})");

    run(MedStore::markSynced(acked, 1, 0, 7));

    // Only the number changes, from 3 to 7. The added Name and the key order stay, so the edit
    // waiting in this entry is not lost.
    EXPECT_EQ(payloadOf(same.id).toStdString(), R"({"Id":"p1","BaseStamp":7,"Name":"B"})");
    EXPECT_EQ(payloadOf(elsewhere.id).toStdString(), R"({"Id":"p1","BaseStamp":9})");
    for (const PendingOp& untouched : {otherScope, otherKind, otherRecord})
        EXPECT_EQ(payloadOf(untouched.id).toStdString(), R"({"BaseStamp":3})");
    // Both `same` and `elsewhere` keep the row dirty: an entry with another base is not rebased,
    // but it is still a later change of this patient waiting to be sent.
    EXPECT_EQ(dirty("MedPatient", "p1"), 1);
}

TEST_F(MedStoreAck, EntriesOfAnotherScopeOrKindDoNotKeepThePatientDirty) {
    storedPatient("p1", 3);
    const PendingOp acked = queued("patient", "p1", R"({"BaseStamp":3})");
    // The returned entries are not needed, only their presence in the outbox. Each differs from
    // the acknowledged one in a single field, so leaving scope or kind out of the check for later
    // entries would keep Dirty at 1.
    queued("patient", "p1", R"({"BaseStamp":3})", "clinic-a:huda");
    queued("visit", "p1", R"({"BaseStamp":3})");
    run(MedStore::markSynced(acked, 1, 0, 7));
    EXPECT_EQ(dirty("MedPatient", "p1"), 0);
}

TEST_F(MedStoreAck, AnUndecodablePayloadGivesNoBaseAndRebasesOnlyEntriesWithoutOne) {
    storedPatient("p1", 3);
    // A payload that cannot be parsed is treated like one without BaseStamp. "No base" then
    // matches only "no base": the entry without the key gains BaseStamp 7, while the one with base
    // 3 keeps it.
    const PendingOp acked = queued("patient", "p1", "not json");
    const PendingOp without = queued("patient", "p1", R"({"Id":"p1"})");
    const PendingOp with = queued("patient", "p1", R"({"Id":"p1","BaseStamp":3})");
    run(MedStore::markSynced(acked, 1, 0, 7));
    // Without a base there is no earlier stamp to start a chain from, so nothing is recorded
    // although the row was acknowledged.
    EXPECT_FALSE(ownStamps("p1"));
    EXPECT_EQ(payloadOf(without.id).toStdString(), R"({"Id":"p1","BaseStamp":7})");
    EXPECT_EQ(payloadOf(with.id).toStdString(), R"({"Id":"p1","BaseStamp":3})");
}

// ---- visits

TEST_F(MedStoreAck, AVisitAcknowledgementStoresTheVersionStampAndVerifyCode) {
    storedVisit("v1", 2);
    // The numbers after the entry are the new version, 3, and the server stamp, 9. Visits are
    // rebased and chained by version, patients by stamp.
    run(MedStore::markVisitSynced(queued("visit", "v1", R"({"Id":"v1","BaseVersion":2})"), 3, 9,
                                  QString("VC-1")));
    const MedVisit v = MedVisit::fromRow(row("MedVisit", "v1"));
    EXPECT_EQ(v.Version, 3);
    EXPECT_EQ(v.ServerStamp, 9);
    EXPECT_FALSE(v.Dirty);
    // The acknowledgement must leave the visit's own content as it was; the verify code is the one
    // value inside the prescription that the reply may replace.
    EXPECT_EQ(v.Complaint, "Cough");
    ASSERT_TRUE(v.Rx);
    EXPECT_EQ(v.Rx->VerifyCode, "VC-1");
    const auto own = ownSteps("v1");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->firstBase, 2);
    EXPECT_EQ(own->version, 3);
}

TEST_F(MedStoreAck, AMissingOrEmptyVerifyCodeKeepsTheStoredOne) {
    // An absent code and an empty one are different values of the optional, but both mean that the
    // reply brought none. Overwriting in either case would lose the code already held.
    for (const std::optional<QString>& code : {std::optional<QString>(), std::optional<QString>("")}) {
        run(db->exec("DELETE FROM MedVisit"));
        storedVisit("v1", 2);
        run(MedStore::markVisitSynced(queued("visit", "v1", R"({"BaseVersion":2})"), 3, 9, code));
        const MedVisit v = MedVisit::fromRow(row("MedVisit", "v1"));
        ASSERT_TRUE(v.Rx);
        EXPECT_EQ(v.Rx->VerifyCode, "OLD");
    }
}

TEST_F(MedStoreAck, AnUnbrokenChainOfVisitAcknowledgementsKeepsItsFirstBase) {
    storedVisit("v1", 2);
    run(MedStore::markVisitSynced(queued("visit", "v1", R"({"BaseVersion":2})"), 3, 9, std::nullopt));
    // Base 3 is the version the first acknowledgement produced, so the chain goes on: firstBase
    // stays 2 while version moves from 3 to 4.
    run(MedStore::markVisitSynced(queued("visit", "v1", R"({"BaseVersion":3})"), 4, 10, std::nullopt));
    auto own = ownSteps("v1");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->firstBase, 2);
    EXPECT_EQ(own->version, 4);
    // A base the chain did not produce starts a new one; a base not below the version makes none.
    run(MedStore::markVisitSynced(queued("visit", "v1", R"({"BaseVersion":8})"), 9, 11, std::nullopt));
    run(MedStore::markVisitSynced(queued("visit", "v1", R"({"BaseVersion":9})"), 9, 12, std::nullopt));
    own = ownSteps("v1");
    ASSERT_TRUE(own);
    // The step from 8 to 9 started this chain. The last call had base 9 and version 9, so it
    // neither replaced the entry nor moved firstBase to 9.
    EXPECT_EQ(own->firstBase, 8);
    EXPECT_EQ(own->version, 9);
}

TEST_F(MedStoreAck, OnlyAnIntegerVisitBaseBelowTheNewVersionMakesAnOwnChangeEntry) {
    // The new version is 5 in each round. 5 and 6 are not below it; 4.0 and "4" are below it in
    // value, but one is a JSON float and the other a string, so neither is accepted as a base.
    for (const char* base : {"5", "6", "4.0", "\"4\""}) {
        SCOPED_TRACE(base);
        // The map is keyed by visit id and each round uses v1, so an entry left by one round would
        // make the following ones fail too.
        med_store::clearMemory();
        run(db->exec("DELETE FROM MedVisit"));
        storedVisit("v1", 5);
        run(MedStore::markVisitSynced(queued("visit", "v1", QString(R"({"BaseVersion":%1})").arg(base)), 5, 9,
                                      std::nullopt));
        EXPECT_FALSE(ownSteps("v1"));
        // Only the own-change record depends on the base. The version from the reply is stored
        // whatever the payload held.
        EXPECT_EQ(row("MedVisit", "v1").value("Version").toLongLong(), 5);
    }
}

TEST_F(MedStoreAck, AVisitSavedAgainStaysDirtyAndItsLaterEntryIsRebased) {
    storedVisit("v1", 2);
    const PendingOp acked = queued("visit", "v1", R"({"Id":"v1","BaseVersion":2,"Complaint":"a"})");
    // Both entries start from version 2. After the first is accepted as version 3, the second must
    // name 3 as its base while still carrying its own Complaint, "b".
    const PendingOp later = queued("visit", "v1", R"({"Id":"v1","BaseVersion":2,"Complaint":"b"})");
    run(MedStore::markVisitSynced(acked, 3, 9, std::nullopt));
    EXPECT_EQ(dirty("MedVisit", "v1"), 1);
    EXPECT_EQ(payloadOf(later.id).toStdString(), R"({"Id":"v1","BaseVersion":3,"Complaint":"b"})");
}

TEST_F(MedStoreAck, AVisitDeletedLocallyChangesNothing) {
    // No MedVisit row is stored for this id. The missing row stops the rebase and the own-change
    // record as well as the update, so the later entry keeps base 2 and no row is created.
    const PendingOp acked = queued("visit", "gone", R"({"BaseVersion":2})");
    const PendingOp later = queued("visit", "gone", R"({"BaseVersion":2})");
    run(MedStore::markVisitSynced(acked, 3, 9, QString("VC")));
    EXPECT_EQ(payloadOf(later.id).toStdString(), R"({"BaseVersion":2})");
    EXPECT_FALSE(ownSteps("gone"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedVisit").toLongLong(), 0);
}

// ---- appointments, attachments, results

TEST_F(MedStoreAck, AnAppointmentTakesAPositiveQueueNumberOnly) {
    struct Case {
        long long queueNo;
        long long want;
    };
    // Zero stands for a reply without a queue number and leaves the stored 12; a positive 6
    // replaces it. The stamp is stored and Dirty cleared in both cases.
    for (const Case c : {Case{0, 12}, Case{6, 6}}) {
        SCOPED_TRACE(c.queueNo);
        run(db->exec("DELETE FROM MedAppt"));
        insertRow(*db, "MedAppt", {{"Id", "t1"}, {"Scope", slug}, {"Dirty", 1}, {"QueueNo", 12}});
        run(MedStore::markApptSynced(queued("appt", "t1", "{}"), c.queueNo, 40));
        const DbRow t = row("MedAppt", "t1");
        EXPECT_EQ(t.value("QueueNo").toLongLong(), c.want);
        EXPECT_EQ(t.value("ServerStamp").toLongLong(), 40);
        EXPECT_EQ(t.value("Dirty").toLongLong(), 0);
    }
}

// Every kind clears Dirty only when no later entry of the same record waits.
TEST_F(MedStoreAck, ALaterEntryOfTheRecordKeepsItsRowDirty) {
    // Brings the three acknowledgement calls to one signature so that one loop can drive them. The
    // appointment call also wants a queue number and is given 0, which leaves the stored one
    // alone.
    struct Kind {
        const char* kind;
        const char* table;
        std::function<QCoro::Task<>(PendingOp, long long)> mark;
    };
    const Kind kinds[] = {
        {"appt", "MedAppt",
         [](PendingOp op, long long stamp) { return MedStore::markApptSynced(op, 0, stamp); }},
        {"att", "MedAttachment",
         [](PendingOp op, long long stamp) { return MedStore::markAttachmentSynced(op, stamp); }},
        {"result", "MedResult",
         [](PendingOp op, long long stamp) { return MedStore::markResultSynced(op, stamp); }},
    };
    for (const Kind& k : kinds) {
        for (const bool savedAgain : {false, true}) {
            SCOPED_TRACE(std::string(k.kind) + (savedAgain ? " saved again" : " alone"));
            // Emptying the row's table and the outbox leaves exactly one entry for the record in
            // the first round and two in the second, which is the only difference between the
            // rounds.
            run(db->exec(QString("DELETE FROM ") + k.table));
            run(db->exec("DELETE FROM PendingOp"));
            insertRow(*db, k.table, {{"Id", "r1"}, {"Scope", slug}, {"Dirty", 1}, {"ServerStamp", 2}});
            const PendingOp acked = queued(k.kind, "r1", "{}");
            if (savedAgain) queued(k.kind, "r1", "{}");
            run(k.mark(acked, 44));
            EXPECT_EQ(dirty(k.table, "r1"), savedAgain ? 1 : 0);
            // The new stamp is stored even while a later entry waits; only the clearing of Dirty
            // is held back.
            EXPECT_EQ(row(k.table, "r1").value("ServerStamp").toLongLong(), 44);
        }
    }
}

// ---- payments and bills

TEST_F(MedStoreAck, APaymentLowersThePendingAmountButNeverBelowZero) {
    struct Case {
        double pending;
        double amount;
        double want;
    };
    for (const char* table : {"MedVisit", "MedAppt"}) {
        // The cases are a part payment (30 - 20 = 10), an exact one (30 - 30 = 0) and one larger
        // than the pending amount, where 10 - 25 would give -15 and is held at 0.
        for (const Case c : {Case{30, 20, 10}, Case{30, 30, 0}, Case{10, 25, 0}}) {
            SCOPED_TRACE(std::string(table) + " " + std::to_string(c.amount));
            run(db->exec(QString("DELETE FROM ") + table));
            insertRow(*db, table,
                      {{"Id", "b1"}, {"Scope", slug}, {"Dirty", 1}, {"PendingPaid", c.pending}, {"Paid", 5}});
            // The call names no table, so the same id has to be found whether it belongs to a
            // visit or an appointment. The last argument is the new total paid: it replaces the
            // stored 5 and is not added to it.
            run(MedStore::markPaid("b1", c.amount, 55.5));
            const DbRow r = row(table, "b1");
            EXPECT_DOUBLE_EQ(r.value("PendingPaid").toDouble(), c.want);
            EXPECT_DOUBLE_EQ(r.value("Paid").toDouble(), 55.5);
            // A payment says nothing about the record's unsent edits, so it must not mark the row
            // clean.
            EXPECT_EQ(r.value("Dirty").toLongLong(), 1);
        }
    }
}

TEST_F(MedStoreAck, ABillStoresTheServersBillAndKeepsTheApprovalWhenTheReplyHasNone) {
    struct Case {
        std::optional<QString> approval;
        const char* want;
    };
    for (const char* table : {"MedVisit", "MedAppt"}) {
        // No approval keeps the local one, a given one replaces it, and an empty one clears it.
        // This differs from the verify code of a visit, where an empty value keeps what is stored.
        for (const Case& c :
             {Case{std::nullopt, "LOCAL-1"}, Case{QString("SRV-2"), "SRV-2"}, Case{QString(""), ""}}) {
            SCOPED_TRACE(std::string(table) + " " + c.want);
            run(db->exec(QString("DELETE FROM ") + table));
            insertRow(*db, table,
                      {{"Id", "b1"},
                       {"Scope", slug},
                       {"Dirty", 1},
                       {"BillQueued", 1},
                       {"BillApproval", "LOCAL-1"}});
            // The numeric arguments all differ, so two of them swapped on the way to their columns
            // would show in the checks below.
            run(MedStore::markBilled("b1", 901, 120.5, 20, 80, 150, 10, "comp-1", c.approval, 2));
            const DbRow r = row(table, "b1");
            EXPECT_EQ(r.value("BillIid").toLongLong(), 901);
            EXPECT_DOUBLE_EQ(r.value("BillTotal").toDouble(), 120.5);
            EXPECT_DOUBLE_EQ(r.value("Paid").toDouble(), 20);
            EXPECT_DOUBLE_EQ(r.value("BillIns").toDouble(), 80);
            EXPECT_DOUBLE_EQ(r.value("BillGross").toDouble(), 150);
            EXPECT_DOUBLE_EQ(r.value("BillMoved").toDouble(), 10);
            EXPECT_EQ(r.value("BillComp").toString().toStdString(), "comp-1");
            EXPECT_EQ(r.value("BillClaim").toLongLong(), 2);
            EXPECT_EQ(r.value("BillQueued").toLongLong(), 0);
            EXPECT_EQ(r.value("BillApproval").toString().toStdString(), c.want);
            EXPECT_EQ(r.value("Dirty").toLongLong(), 1);
        }
    }
}

TEST_F(MedStoreAck, AnIdWithoutARowIsNoError) {
    // The row may have been deleted before the reply arrives. The update then matches nothing,
    // which counts as success, and the row counts below show that none is inserted instead.
    EXPECT_NO_THROW(run(MedStore::markPaid("nobody", 5, 5)));
    EXPECT_NO_THROW(run(MedStore::markBilled("nobody", 1, 1, 1, 0, 1, 0, "", std::nullopt, 0)));
    EXPECT_NO_THROW(run(MedStore::markResultSynced(queued("result", "nobody", "{}"), 3)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedVisit").toLongLong() +
                  value("SELECT COUNT(*) FROM MedAppt").toLongLong(),
              0);
}

// ---- the accepted entry and the own-change maps

TEST_F(MedStoreAck, TheSentEntryLeavesTheOutboxWithItsAcknowledgementAndNoOtherEntryDoes) {
    storedPatient("p1", 3);
    const PendingOp acked = queued("patient", "p1", R"({"BaseStamp":3})");
    const PendingOp later = queued("patient", "p1", R"({"BaseStamp":3})");
    // The last argument names the outbox entry to delete together with the acknowledgement; the
    // tests above leave it out. The later entry has the same base but is only rebased, from 3 to
    // 7.
    run(MedStore::markSynced(acked, 1, 0, 7, acked.id));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PendingOp WHERE Id = ?", {acked.id}).toLongLong(), 0);
    EXPECT_EQ(payloadOf(later.id).toStdString(), R"({"BaseStamp":7})");
    EXPECT_EQ(row("MedPatient", "p1").value("ServerStamp").toLongLong(), 7);
}

// A statement of the acknowledgement that fails undoes the entry's deletion and the rows' changes,
// and leaves no own-change record behind; the same acknowledgement then goes through whole.
TEST_F(MedStoreAck, AFailedAcknowledgementKeepsEntryAndRowAndRecordsNoOwnChange) {
    struct FailCase {
        const char* kind;
        const char* table;
        std::function<QCoro::Task<>(const PendingOp&)> acknowledge;
        // Asks whether an own-change record exists. These lambdas capture the fixture because the
        // lookup helpers are its members, while the acknowledge lambdas need nothing from it.
        std::function<bool()> recorded;
    };
    const QList<FailCase> cases{
        {"patient", "MedPatient",
         [](const PendingOp& op) { return MedStore::markSynced(op, 1, 0, 7, op.id); },
         [this] { return ownStamps("p1").has_value(); }},
        {"visit", "MedVisit",
         [](const PendingOp& op) { return MedStore::markVisitSynced(op, 3, 9, std::nullopt, op.id); },
         [this] { return ownSteps("p1").has_value(); }},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.kind);
        run(db->exec("DELETE FROM PendingOp"));
        run(db->exec(QStringLiteral("DELETE FROM ") + c.table));
        med_store::clearMemory();
        if (QString::fromLatin1(c.kind) == "patient")
            storedPatient("p1", 3);
        else
            storedVisit("p1", 2);
        // The payload holds both kinds of base, so the same text gives the patient base 3 and the
        // visit base 2.
        const PendingOp op = queued(c.kind, "p1", R"({"BaseStamp":3,"BaseVersion":2})");
        const DbRow before = row(c.table, "p1");
        // RAISE(ABORT) makes the write to the row fail inside SQLite. Updates and inserts are both
        // refused, so the test does not depend on which of the two the acknowledgement uses.
        run(db->exec(QStringLiteral("CREATE TRIGGER refuse_ack BEFORE UPDATE ON %1 BEGIN SELECT "
                                    "RAISE(ABORT, 'acknowledgement refused'); END")
                         .arg(c.table)));
        run(db->exec(QStringLiteral("CREATE TRIGGER refuse_ack_insert BEFORE INSERT ON %1 BEGIN SELECT "
                                    "RAISE(ABORT, 'acknowledgement refused'); END")
                         .arg(c.table)));
        EXPECT_ANY_THROW(run(c.acknowledge(op)));
        EXPECT_EQ(value("SELECT COUNT(*) FROM PendingOp WHERE Id = ?", {op.id}).toLongLong(), 1);
        // The whole row is compared, so a column changed before the failing statement would be
        // noticed as well.
        EXPECT_EQ(row(c.table, "p1"), before);
        EXPECT_FALSE(c.recorded());

        // The triggers must go before the retry can succeed, and before the next round, which
        // creates two with the same names.
        run(db->exec("DROP TRIGGER refuse_ack"));
        run(db->exec("DROP TRIGGER refuse_ack_insert"));
        run(c.acknowledge(op));
        EXPECT_EQ(value("SELECT COUNT(*) FROM PendingOp WHERE Id = ?", {op.id}).toLongLong(), 0);
        EXPECT_EQ(dirty(c.table, "p1"), 0);
        EXPECT_TRUE(c.recorded());
    }
}

// A save that waited for the database while the acknowledgement ran already finds its own-change
// record: the copy it saves continues from the stamp the server has just issued.
TEST_F(MedStoreAck, ASaveWaitingBehindAnAcknowledgementSeesItsOwnStamp) {
    MedPatient p;
    p.Name = "Rana";
    run(MedStore::save(p));
    const PendingOp first = run(LocalStore::pending(scope)).first();
    // The copy is made after the first save, so it has the record's Id and updates that row
    // instead of adding a patient.
    MedPatient edited = p;  // edited from the copy before the acknowledgement (stamp 0)
    edited.Name = "Rana K";
    // A QCoro task starts running when it is created, so the acknowledgement is already under way
    // when the save is started. Awaiting the first before creating the second would remove the
    // overlap under test.
    auto acknowledging = MedStore::markSynced(first, 1, 0, 7, first.id);
    auto saving = MedStore::save(edited);
    run(std::move(acknowledging));
    run(std::move(saving));
    EXPECT_EQ(row("MedPatient", p.Id).value("ServerStamp").toLongLong(), 7);
    const QList<PendingOp> waiting = run(LocalStore::pending(scope));
    ASSERT_EQ(waiting.size(), 1);
    // Had the save used its copy as it stood, the base would be 0 and the row's stamp would fall
    // back from 7. The default of -1 tells a missing key from a base of 0.
    EXPECT_EQ(jsontext::parse(waiting[0].payloadJson)->value("BaseStamp", -1LL), 7);
}

// Acceptances recorded together end as if each had been recorded alone; one that cannot be recorded
// keeps its entry and row and holds back none of the others.
TEST_F(MedStoreAck, AcceptancesRecordedTogetherEndAsEachAloneAndAFailingOneHoldsBackNone) {
    for (const bool refuseSecond : {false, true}) {
        SCOPED_TRACE(refuseSecond ? "the second refused" : "all recorded");
        run(db->exec("DELETE FROM PendingOp"));
        run(db->exec("DELETE FROM MedPatient"));
        // The trigger exists only after the round that refuses p2, hence IF EXISTS.
        run(db->exec("DROP TRIGGER IF EXISTS refuse_p2"));
        med_store::clearMemory();
        QList<MedStore::Acceptance> accepted;
        QList<PendingOp> entries;
        for (const QString id : {"p1", "p2", "p3"}) {
            storedPatient(id, 3);
            entries.append(queued("patient", id, R"({"BaseStamp":3})"));
            // patientAccepted() takes the same arguments as markSynced() but only describes the
            // acceptance; recordAccepted() below carries out the whole list.
            accepted.append(MedStore::patientAccepted(entries.back(), 10, 1, 7, entries.back().id));
        }
        if (refuseSecond)
            run(
                db->exec("CREATE TRIGGER refuse_p2 BEFORE UPDATE ON MedPatient WHEN OLD.Id = 'p2' BEGIN "
                         "SELECT RAISE(ABORT, 'row locked'); END"));
        const DbRow secondBefore = row("MedPatient", "p2");

        // The result has one slot for each acceptance, in the order given; a null pointer means
        // that it was recorded.
        const QList<std::exception_ptr> failures = run(MedStore::recordAccepted(db, accepted));

        ASSERT_EQ(failures.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Only p2, at index 1, can fail. p1 before it and p3 after it must both be recorded,
            // so a failure neither undoes earlier acceptances nor stops later ones.
            const bool fails = refuseSecond && i == 1;
            const QString id = entries[i].recordId;
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(failures[i] != nullptr, fails);
            EXPECT_EQ(value("SELECT COUNT(*) FROM PendingOp WHERE Id = ?", {entries[i].id}).toLongLong(),
                      fails ? 1 : 0);
            EXPECT_EQ(ownStamps(id).has_value(), !fails);
            if (fails) {
                EXPECT_EQ(row("MedPatient", id), secondBefore);
            } else {
                EXPECT_EQ(dirty("MedPatient", id), 0);
                EXPECT_EQ(row("MedPatient", id).value("ServerStamp").toLongLong(), 7);
            }
        }
    }
}

}  // namespace
