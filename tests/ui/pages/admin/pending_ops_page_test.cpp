// The pending operations screen: refused entries first and newest first, the cards' marks, a
// delete that drops the change with its entry, an unreadable outbox and "sync now".
#include "ui/pages/admin/pending/pending_ops_page.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/pending/pending_order.h"

using testing_support::run;

// Fills the local outbox, opens the page on it and checks both the list shown and the database
// behind it. Entries are either inserted directly, where a test needs exact ids, attempts or
// errors, or queued through MedStore, where the effect on a visit or ticket matters. They have to
// be in place before openPending, which returns once the list or a read error is there. Deleting
// goes through a confirmation and then a reload, so tests wait for the new list size before
// looking at the records.
class PendingOpsTest : public AdminUiTest {
  protected:
    // A nullopt error is stored as NULL, an entry without an answer from the server. Writing the
    // row directly leaves the record it names untouched, so that record need not exist.
    void entry(qint64 id, const QString& kind, const QString& record, int attempts,
               std::optional<QString> error, const QString& descr = "Rana Khalil") {
        auto db = run(LocalStore::db());
        run(db->exec(
            "INSERT INTO PendingOp (Id, Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, "
            "LastError) VALUES (?, ?, ?, ?, '{}', ?, '2026-12-16T09:30:00', ?, ?)",
            {id, AppSession::scope(), kind, record, descr, attempts, error ? QVariant(*error) : QVariant()}));
    }
    QList<qint64> shownIds(PendingOpsPage* page) {
        QList<qint64> ids;
        // Dereferences the list, so it may be called only after a successful load.
        for (const PendingOp& op : *page->ops()) ids << op.id;
        return ids;
    }
    PendingOpsPage* openPending() {
        auto* page = open(new PendingOpsPage);
        // A read error ends the wait as well, otherwise an unreadable outbox would run into the
        // timeout. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitFor([page] { return page->ops() || page->readError(); }));
        return page;
    }
    QString textOf(const QString& key) {
        auto* t = find<KitText>(key);
        // A missing label then fails the comparison with a readable text instead of crashing on a
        // null pointer.
        return t ? t->text() : QStringLiteral("<none>");
    }
};

TEST_F(PendingOpsTest, RefusedEntriesComeFirstAndEachGroupNewestFirst) {
    signIn();
    entry(5, "patient", "p5", 0, std::nullopt);
    entry(7, "visit", "v7", 2, std::nullopt);
    entry(9, "result", "r9", 0, QString());
    entry(3, "appt", "a3", 0, QStringLiteral("<!DOCTYPE html><html><title>502</title></html>"));
    PendingOpsPage* page = openPending();
    // Entry 7 counts as refused for its two attempts and entry 3 for its error text, so they lead
    // with the higher id first. Entries 9 and 5 have neither and follow in the same order.
    EXPECT_EQ(shownIds(page), (QList<qint64>{7, 3, 9, 5}));
    // A kind without a label of its own is shown as it is stored.
    EXPECT_EQ(textOf("pendKind-9"), "result");
    EXPECT_EQ(textOf("pendKind-7"), "Visit");
    // The two characters are Unicode's left-to-right isolate and its end; they keep the date in
    // order inside right-to-left text.
    EXPECT_EQ(textOf("pendMeta-7"),
              QChar(0x2066) + QString("2026-12-16 09:30") + QChar(0x2069) + "  ·  Attempts: 2");
    // The stored error is an HTML page, so a general server fault text is shown in place of the
    // markup.
    EXPECT_EQ(textOf("pendReason-3"), L::t("pend.reason") + L::t("svc.serverFault"));
    EXPECT_NE(find("pendTag-9"), nullptr);  // an empty error does not count as refused
    EXPECT_EQ(nav->top()->findChild<QWidget*>("pendTag-7"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("pendReason-7"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("pendTag-3"), nullptr);
    picture("pending");
}

TEST_F(PendingOpsTest, DeletingAsksThenDropsTheEntryAndItsRecordsDirtyMark) {
    signIn();
    auto db = run(LocalStore::db());
    // The row starts dirty, so the 0 read after the delete can come only from the delete.
    insertRow(*db, "MedPatient", {{"Id", "p1"}, {"Scope", "clinic-a"}, {"Name", "Rana"}, {"Dirty", 1}});
    entry(11, "patient", "p1", 1, QStringLiteral("File number taken"));
    PendingOpsPage* page = openPending();
    tapKey("pendDelete-11");
    const QString asked = answerConfirm(false);
    EXPECT_TRUE(asked.startsWith(L::t("pend.deleteConfirm")));
    EXPECT_TRUE(asked.contains(L::t("pend.dropNote")));
    EXPECT_EQ(page->ops()->size(), 1);
    tapKey("pendDelete-11");
    answerConfirm(true);
    // The list is tested for presence first, because it may be unset while the page reloads.
    ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->isEmpty(); }));
    EXPECT_EQ(run(db->scalarInt("SELECT Dirty FROM MedPatient WHERE Id = 'p1'")), 0);
    EXPECT_EQ(SyncService::pendingCount(), 0);
    EXPECT_NE(find("pendEmpty"), nullptr);
    picture("pending-empty");
}

TEST_F(PendingOpsTest, DeletingAPaymentPutsItsAmountBackOnTheDue) {
    signIn();
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 30));
    const struct {
        const char* name;
        QString id;
    } cases[] = {{"visit", "v1"}, {"ticket", "t1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = run(LocalStore::db());
        // Reads the record again on each call, so the amount reflects the database and not a copy
        // held by the test.
        const auto due = [&] {
            return c.id == "v1" ? run(MedStore::getVisit(c.id))->due() : run(MedStore::getAppt(c.id))->due();
        };
        // Merged over the row below, replacing the id of the fresh record and giving it a bill of
        // 100 to pay from.
        const QVariantMap billed{{"Id", c.id}, {"Scope", "clinic-a"}, {"BillIid", 7}, {"BillTotal", 100.0}};
        if (c.id == "v1") {
            MedVisit v;
            v.VisitDate = at;
            QVariantMap row = v.toRow().toMap();
            row.insert(billed);
            run(db->upsert("MedVisit", row));
            // Queueing needs the record as stored, with its id and bill; the local one was built
            // before those were merged in.
            v = *run(MedStore::getVisit(c.id));
            run(MedStore::queuePay(v, 40));
            run(MedStore::queuePay(v, 25));
        } else {
            MedAppt t;
            t.StartAt = at;
            t.DeptId = "lab";
            QVariantMap row = t.toRow().toMap();
            row.insert(billed);
            run(db->upsert("MedAppt", row));
            t = *run(MedStore::getAppt(c.id));
            run(MedStore::queueApptPay(t, 40));
            run(MedStore::queueApptPay(t, 25));
        }
        // 100 less the waiting payments: 100 - 40 - 25 = 35.
        ASSERT_DOUBLE_EQ(due(), 35);
        PendingOpsPage* page = openPending();
        ASSERT_EQ(page->ops()->size(), 2);
        // The list is newest first, so the payment queued first is last. Both entries belong to
        // one record, and only the payload tells them apart, as the next line checks.
        const PendingOp first = page->ops()->last();  // the older entry: the payment of 40
        ASSERT_TRUE(first.payloadJson.contains("\"Amount\":40")) << first.payloadJson.toStdString();
        tapKey(QStringLiteral("pendDelete-%1").arg(first.id));
        answerConfirm(true);
        ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->size() == 1; }));
        // Only the deleted 40 comes back: 35 + 40 = 75.
        EXPECT_DOUBLE_EQ(due(), 75);  // the payment of 25 still waits and still counts
        EXPECT_EQ(SyncService::pendingCount(), 1);
        if (c.id == "v1") picture("pending-payment-left");

        tapKey(QStringLiteral("pendDelete-%1").arg(page->ops()->first().id));
        answerConfirm(true);
        ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->isEmpty(); }));
        // With the 25 returned as well the due is the full bill again: 75 + 25 = 100.
        EXPECT_DOUBLE_EQ(due(), 100);
        EXPECT_EQ(SyncService::pendingCount(), 0);
        nav->pop();
        // Handles what the pop has posted before the next case opens its own page.
        QCoreApplication::processEvents();
    }
}

TEST_F(PendingOpsTest, DeletingABillRequestLeavesTheRecordNoLongerWaitingForItsBill) {
    signIn();
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 30));
    // One charge of 1 × 80 with no discount, so the record is worth 80 before any bill exists.
    const QString charges = R"([{"SrvId":11,"Text":"Consultation","Qty":1,"Price":80,"Discount":0}])";
    const struct {
        const char* name;
        QString id;
    } cases[] = {{"visit", "v1"}, {"ticket", "t1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = run(LocalStore::db());
        const auto waits = [&] {
            return c.id == "v1" ? run(MedStore::getVisit(c.id))->BillQueued
                                : run(MedStore::getAppt(c.id))->BillQueued;
        };
        const auto due = [&] {
            return c.id == "v1" ? run(MedStore::getVisit(c.id))->due() : run(MedStore::getAppt(c.id))->due();
        };
        if (c.id == "v1") {
            MedVisit v;
            v.VisitDate = at;
            v.ChargesJson = charges;
            QVariantMap row = v.toRow().toMap();
            row.insert({{"Id", c.id}, {"Scope", "clinic-a"}});
            run(db->upsert("MedVisit", row));
            v = *run(MedStore::getVisit(c.id));
            run(MedStore::queueBill(v));
        } else {
            MedAppt t;
            t.StartAt = at;
            t.DeptId = "lab";
            t.ChargesJson = charges;
            QVariantMap row = t.toRow().toMap();
            row.insert({{"Id", c.id}, {"Scope", "clinic-a"}});
            run(db->upsert("MedAppt", row));
            t = *run(MedStore::getAppt(c.id));
            run(MedStore::queueApptBill(t));
        }
        // Makes sure that queueing has set the mark, otherwise finding it unset at the end would
        // prove nothing.
        ASSERT_TRUE(waits());
        PendingOpsPage* page = openPending();
        ASSERT_EQ(page->ops()->size(), 1);
        const PendingOp bill = page->ops()->first();
        ASSERT_EQ(bill.kind, "bill");
        if (c.id == "v1") picture("pending-bill");
        tapKey(QStringLiteral("pendDelete-%1").arg(bill.id));
        answerConfirm(true);
        ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->isEmpty(); }));
        EXPECT_FALSE(waits());
        // Deleting the request takes away only the wait; the charges stay and are still due.
        EXPECT_DOUBLE_EQ(due(), 80);
        EXPECT_EQ(SyncService::pendingCount(), 0);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(PendingOpsTest, AFailedDeleteSaysSoAndTheEntryStays) {
    signIn();
    entry(12, "visit", "v1", 0, std::nullopt);
    auto db = run(LocalStore::db());
    // The trigger makes SQLite abort any delete from the outbox with this text, which the alert
    // must then repeat.
    run(
        db->exec("CREATE TEMP TRIGGER keepOps BEFORE DELETE ON PendingOp BEGIN SELECT RAISE(ABORT, 'disk is "
                 "full'); END"));
    PendingOpsPage* page = openPending();
    tapKey("pendDelete-12");
    answerConfirm(true);
    const QString told = answerAlert();
    EXPECT_TRUE(told.startsWith("The transaction could not be deleted: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("disk is full")) << told.toStdString();
    ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->size() == 1; }));
    // A temporary trigger lasts as long as its connection, so it is dropped to keep later deletes
    // from failing too.
    run(db->exec("DROP TRIGGER keepOps"));
}

TEST_F(PendingOpsTest, AnOutboxThatCannotBeReadShowsTheErrorWithARetry) {
    signIn();
    auto db = run(LocalStore::db());
    // SQLite accepts the word 'many' in the attempts column, and the page then fails when it reads
    // the row.
    run(
        db->exec("INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts) "
                 "VALUES (?, 'visit', 'v1', '{}', '', '2026-12-16T09:30:00', 'many')",
                 {AppSession::scope()}));
    PendingOpsPage* page = openPending();
    ASSERT_TRUE(page->readError());
    EXPECT_TRUE(page->readError()->startsWith("The pending transactions could not be read: "));
    // No list at all is different from an empty one: the page must not claim that nothing is
    // pending when it could not look.
    EXPECT_FALSE(page->ops());
    EXPECT_EQ(nav->top()->findChild<QWidget*>("pendEmpty"), nullptr);
    ASSERT_NE(find("pendReadFail"), nullptr);
    picture("pending-unreadable");
    // Repairs the row, so that loading again must clear the error and bring the entry back.
    run(db->exec("UPDATE PendingOp SET Attempts = 0"));
    run(page->load());
    EXPECT_FALSE(page->readError());
    EXPECT_EQ(page->ops()->size(), 1);
}

TEST_F(PendingOpsTest, SyncNowShowsTheOutcomeAndReloads) {
    signIn();
    PendingOpsPage* page = openPending();
    EXPECT_TRUE(page->ops()->isEmpty());
    tapKey("pendSyncNow");
    // The alert is only looked at here and left open, so that an entry can be queued before the
    // reload that follows its answer.
    QDialog* told = dialog("alert");
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->findChild<KitText*>("alert-title")->text(), L::t("main.sync"));
    entry(21, "visit", "v21", 0, std::nullopt);  // queued meanwhile: the reload after the alert shows it
    answerAlert();
    ASSERT_TRUE(waitFor([page] { return page->ops() && page->ops()->size() == 1 && !page->syncing(); }));
    // With the server gone the same button must report a failure, under a different title.
    server.stop();
    tapKey("pendSyncNow");
    told = dialog("alert");
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->findChild<KitText*>("alert-title")->text(), L::t("main.syncFail"));
    answerAlert();
}
