/*
 * Exercises how MedStore queues bill requests and payments, records a payer or an approval number,
 * and sums what patients owe. A test usually stores a row, calls MedStore through run, then
 * compares three places that must agree: the stored row, the pending entries in the outbox, and
 * the object held in memory. The helpers can make the stored row differ from the object on
 * purpose, which shows which of the two a call reads. Prices depend on the tax rule and the
 * insurer that SetUp applies before each test.
 */
#include <gtest/gtest.h>

#include "data/store/med_store_internal.h"

#include "core/text/format.h"
#include "data/bill_samples.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"

using testing_support::run;

namespace {

const QDateTime kVisitAt(QDate(2026, 3, 10), QTime(10, 0));
const QDateTime kTicketAt(QDate(2026, 3, 11), QTime(8, 30));
const QString kDot = QStringLiteral(" \u00B7 ");

class MedStoreBills : public MedStoreTest {
  protected:
    // The base fixture comes first because the settings and the database belong to it. The share
    // and discount of c1 make an insured price differ from the cash price, which the payer tests
    // rely on.
    void SetUp() override {
        MedStoreTest::SetUp();
        InsCompany c1;
        c1.id = "c1";
        c1.sharePct = 20;
        c1.discPct = 10;
        med().insOn = true;
        med().serverBuild = 15;
        med().billRule = BillRule{5, false};
        med().insCompanies = {c1};
        applyMed();
    }

    // A stored visit with one charge of 1234.40 (1,296.12 with 5 % tax).
    MedVisit visit(const QString& id, const QVariantMap& columns = {}) {
        MedVisit v;
        v.Id = id;
        v.Scope = slug;
        v.PatientId = "p1";
        v.VisitDate = kVisitAt;
        v.Charges = {charge(1, 2, 617.2)};
        v.pack();
        // The overrides in columns reach only the stored row. The returned object keeps its
        // defaults, so with PayEst 250.5 in the row v.PayEst is still -1, and a test can tell
        // whether a call read the row or the object.
        storeWith("MedVisit", v.toRow().toMap(), columns);
        return v;
    }
    MedAppt ticket(const QString& id, const QVariantMap& columns = {}) {
        MedAppt a;
        a.Id = id;
        a.Scope = slug;
        a.PatientId = "p1";
        a.PatientName = "P";
        a.DeptId = "lab";
        a.StartAt = kTicketAt;
        a.Charges = {charge(2, 1, 40)};
        a.pack();
        storeWith("MedAppt", a.toRow().toMap(), columns);
        return a;
    }
    void storeWith(const QString& table, QVariantMap row, const QVariantMap& columns) {
        // QVariantMap::insert replaces the value under an existing key, so an override wins over
        // what the record packed. The upsert lets a loop store the same id again for each case.
        for (auto it = columns.begin(); it != columns.end(); ++it) row.insert(it.key(), it.value());
        run(db->upsert(table, row));
    }
    DbRow stored(const QString& table, const QString& id) {
        // A table name cannot be a bound parameter, so it is joined into the text, while the id is
        // bound.
        const QList<DbRow> r = rows("SELECT * FROM " + table + " WHERE Id = ?", {id});
        return r.isEmpty() ? DbRow() : r.first();
    }
    // Keeps the order of the outbox, so tests can index the entries or take the last one as the
    // newest.
    QList<PendingOp> entries(const QString& kind) {
        QList<PendingOp> out;
        for (const PendingOp& op : outbox())
            if (op.kind == kind) out << op;
        return out;
    }
    // Tests read this counter before and after a call; an unchanged value shows that the call made
    // no write that moves it.
    qint64 moneyVer() { return value("SELECT V FROM MoneyVer").toLongLong(); }
    // Makes updates of existing rows in the table fail, while inserts still pass. The trigger
    // fires per row, so an UPDATE that matches no row succeeds. Being TEMP, it lasts only as long
    // as the database connection.
    void refuse(const QString& table) {
        run(db->exec("CREATE TEMP TRIGGER refuse_" + table + " BEFORE UPDATE ON main." + table +
                     " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
};

// ---- Bill requests

TEST_F(MedStoreBills, TheBillEntryShowsTheEstimateOrElseTheChargesTotal) {
    // The estimate must come from the stored row, since v.PayEst stays at -1 in memory. With -1 in
    // the row the charges count instead: 2 x 617.20 = 1,234.40, shown as 1,234. A stored 0 is a
    // real estimate and shows as 0, and 250.5 rounds up to 251.
    struct Case {
        QVariant payEst;  // invalid: no row at all
        const char* amount;
    } cases[] = {
        {-1, "1,234"},  // no estimate: the charges total (before tax)
        {0, "0"},
        {250.5, "251"},
        {QVariant(), "0"},
    };
    for (const Case& k : cases) {
        MedVisit v;
        if (k.payEst.isValid())
            v = visit("v1", {{"PayEst", k.payEst}});
        else
            v.Id = "missing";
        run(med_store::_queueBill(v, "2026-03-10", ""));
        // Entries stay in the outbox from one case to the next, so the newest one is checked.
        const QList<PendingOp> bills = entries("bill");
        ASSERT_FALSE(bills.isEmpty());
        EXPECT_EQ(bills.last().descr, "2026-03-10" + kDot + k.amount) << k.payEst.toString().toStdString();
        EXPECT_EQ(bills.last().scope, scope);
        EXPECT_EQ(bills.last().recordId, v.Id);
    }
}

TEST_F(MedStoreBills, TheBillPayloadNamesTheCoverAndApprovalOnlyForInsuredBills) {
    // The approval is trimmed before use, so a blank one leaves ApprovalNo out of the payload
    // altogether instead of sending it empty.
    struct Case {
        const char* cover;
        const char* approval;
        const char* payload;
        const char* storedApproval;
    } cases[] = {
        {"", " A-77 ", R"({"VisitId":"v1"})", "A-77"},  // cash: the approval is kept, not sent
        {"k1", " A-77 ", R"({"VisitId":"v1","CoverId":"k1","ApprovalNo":"A-77"})", "A-77"},
        {"k1", "  ", R"({"VisitId":"v1","CoverId":"k1"})", ""},
    };
    for (const Case& k : cases) {
        MedVisit v = visit("v1", {{"PayCover", k.cover}, {"PayEst", 12.0}});
        run(MedStore::queueBill(v, k.approval));
        const QList<PendingOp> bills = entries("bill");
        // Still one entry on the second and third pass: queueing v1 again replaces its earlier
        // request.
        ASSERT_EQ(bills.size(), 1);
        EXPECT_EQ(bills[0].payloadJson, k.payload);
        EXPECT_EQ(bills[0].descr, "2026-03-10" + kDot + "12");
        const DbRow row = stored("MedVisit", "v1");
        EXPECT_EQ(row["BillQueued"].toInt(), 1);
        EXPECT_EQ(row["BillApproval"].toString(), k.storedApproval);
        EXPECT_TRUE(v.BillQueued);
        // The cover was written only to the row, so finding it in v shows that a successful call
        // copies the stored cover back into the object.
        EXPECT_EQ(v.PayCover, k.cover);
        EXPECT_EQ(v.BillApproval, k.storedApproval);
    }
}

TEST_F(MedStoreBills, ATicketsBillGoesUnderVisitIdWithItsOwnDate) {
    MedAppt t = ticket("t1", {{"PayCover", "k1"}});
    // The payload keeps the key VisitId although the id is a ticket's. The date comes from
    // StartAt, and the amount is the charges total, 1 x 40.
    run(MedStore::queueApptBill(t, "B-1"));
    const QList<PendingOp> bills = entries("bill");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].payloadJson, R"({"VisitId":"t1","CoverId":"k1","ApprovalNo":"B-1"})");
    EXPECT_EQ(bills[0].descr, "2026-03-11" + kDot + "40");
    EXPECT_EQ(stored("MedAppt", "t1")["BillQueued"].toInt(), 1);
    EXPECT_TRUE(t.BillQueued);
}

TEST_F(MedStoreBills, QueueingTheSameBillTwiceLeavesOneEntry) {
    MedVisit v = visit("v1");
    run(MedStore::queueBill(v));
    // The later approval wins in the row even though the outbox does not grow.
    run(MedStore::queueBill(v, "late"));
    const QList<PendingOp> bills = entries("bill");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(stored("MedVisit", "v1")["BillApproval"].toString(), "late");
}

TEST_F(MedStoreBills, AFailedBillRequestLeavesTheRecordAsItWas) {
    MedVisit v = visit("v1", {{"PayCover", "k1"}});
    // The row says k1 and the object says cash, so a cover copied back before the update succeeded
    // would show up below.
    v.PayCover = "";
    refuse("MedVisit");
    EXPECT_ANY_THROW(run(MedStore::queueBill(v, "A-1")));
    EXPECT_FALSE(v.BillQueued);
    EXPECT_EQ(v.PayCover, "");
    EXPECT_EQ(v.BillApproval, "");
    // The entry must not outlive the refused update, or a bill would be sent that the record does
    // not show as queued.
    EXPECT_TRUE(entries("bill").isEmpty());
}

TEST_F(MedStoreBills, ABillOfARecordThatIsNotStoredIsSentButNotShown) {
    MedVisit absent;
    absent.Id = "absent";
    // The payload takes its cover from the stored row, not from this object. With no row, neither
    // CoverId nor ApprovalNo is sent, although both were supplied here.
    absent.PayCover = "k1";
    run(MedStore::queueBill(absent, "A-1"));
    const QList<PendingOp> bills = entries("bill");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].payloadJson, R"({"VisitId":"absent"})");
    EXPECT_FALSE(absent.BillQueued);
    EXPECT_EQ(absent.PayCover, "k1");
    EXPECT_EQ(absent.BillApproval, "");
}

// ---- Payments

TEST_F(MedStoreBills, EveryPaymentIsItsOwnEntry) {
    MedVisit v = visit("v1");
    run(MedStore::queuePay(v, 150));
    run(MedStore::queuePay(v, 25.5));
    const QList<PendingOp> pays = entries("pay");
    ASSERT_EQ(pays.size(), 2);
    // Each payment gets an id of its own, which is also the PayId in its payload. That keeps a
    // second payment for the same visit from replacing the first, as a repeated bill request
    // would.
    EXPECT_NE(pays[0].recordId, pays[1].recordId);
    EXPECT_EQ(pays[0].payloadJson,
              R"({"PayId":")" + pays[0].recordId + R"(","VisitId":"v1","Amount":150.0,"Note":""})");
    EXPECT_EQ(pays[1].payloadJson,
              R"({"PayId":")" + pays[1].recordId + R"(","VisitId":"v1","Amount":25.5,"Note":""})");
    EXPECT_EQ(pays[0].descr, "2026-03-10" + kDot + "150");
    // Only the description is rounded, 25.5 to 26; the payload carries the exact amount.
    EXPECT_EQ(pays[1].descr, "2026-03-10" + kDot + "26");
    EXPECT_EQ(pays[0].scope, scope);
    EXPECT_DOUBLE_EQ(stored("MedVisit", "v1")["PendingPaid"].toDouble(), 175.5);
    EXPECT_EQ(v.PendingPaid, 175.5);
}

TEST_F(MedStoreBills, PaymentsAddUpToWholeCentsInMemory) {
    MedAppt t = ticket("t1");
    run(MedStore::queueApptPay(t, 0.1));
    run(MedStore::queueApptPay(t, 0.2));
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, so this exact comparison passes only if the
    // sum in memory is rounded to cents. The stored sum is allowed the tiny difference.
    EXPECT_EQ(t.PendingPaid, 0.3);
    EXPECT_NEAR(stored("MedAppt", "t1")["PendingPaid"].toDouble(), 0.3, 1e-12);
    const QList<PendingOp> pays = entries("pay");
    ASSERT_EQ(pays.size(), 2);
    EXPECT_TRUE(pays[0].payloadJson.contains(R"("VisitId":"t1")"));
    EXPECT_EQ(pays[0].descr, "2026-03-11" + kDot + "0");
}

TEST_F(MedStoreBills, APaymentThatWasNotStoredIsNotShown) {
    MedVisit v = visit("v1");
    refuse("MedVisit");
    EXPECT_ANY_THROW(run(MedStore::queuePay(v, 40)));
    EXPECT_EQ(v.PendingPaid, 0);
    EXPECT_TRUE(entries("pay").isEmpty());

    // A record that is not stored: the entry goes to the server, the record shows no change.
    MedVisit absent;
    absent.Id = "absent";
    absent.VisitDate = kVisitAt;
    // The trigger is still in place, but no row has this id, so the update touches nothing and
    // nothing is refused.
    run(MedStore::queuePay(absent, 40));
    EXPECT_EQ(absent.PendingPaid, 0);
    EXPECT_EQ(entries("pay").size(), 1);
}

// ---- The payer chosen by hand

TEST_F(MedStoreBills, SetPayerStoresTheChoiceAndItsEstimate) {
    MedPatient p;
    p.Id = "p1";
    p.Covers = {cover("k1", "c1")};
    MedVisit v = visit("v1");
    run(MedStore::setPayer(v, "k1", p));
    const double est = MedStore::payEstOf(v.Charges, cover("k1", "c1"));
    // If both prices were equal, the checks below could not tell whether the cover was used.
    ASSERT_NE(est, MedStore::payEstOf(v.Charges, std::nullopt));
    DbRow row = stored("MedVisit", "v1");
    EXPECT_EQ(row["PayCover"].toString(), "k1");
    EXPECT_EQ(row["PayManual"].toInt(), 1);
    EXPECT_DOUBLE_EQ(row["PayEst"].toDouble(), est);
    EXPECT_EQ(v.PayCover, "k1");
    EXPECT_TRUE(v.PayManual);
    EXPECT_DOUBLE_EQ(v.PayEst, est);

    // Cash by hand, or a cover the patient does not have, or no patient: priced without a cover.
    const double cash = MedStore::payEstOf(v.Charges, std::nullopt);
    // The chosen cover is stored as given even when it cannot be matched: k9 stays in PayCover
    // while the estimate is the cash price. The first case starts from the insured estimate, so it
    // also shows that the old figure is overwritten.
    struct Case {
        const char* cover;
        std::optional<MedPatient> patient;
    } cases[] = {{"", p}, {"k9", p}, {"k1", std::nullopt}};
    for (const Case& k : cases) {
        run(MedStore::setPayer(v, k.cover, k.patient));
        row = stored("MedVisit", "v1");
        EXPECT_EQ(row["PayCover"].toString(), k.cover);
        EXPECT_EQ(row["PayManual"].toInt(), 1);
        EXPECT_DOUBLE_EQ(row["PayEst"].toDouble(), cash) << k.cover;
        EXPECT_DOUBLE_EQ(v.PayEst, cash) << k.cover;
    }

    // Cash chosen by hand survives repricing.
    run(MedStore::setPayer(v, "", p));
    run(MedStore::repriceAll());
    row = stored("MedVisit", "v1");
    EXPECT_EQ(row["PayCover"].toString(), "");
    EXPECT_EQ(row["PayManual"].toInt(), 1);
}

TEST_F(MedStoreBills, SetPayerLeavesBilledQueuedAndUnknownBillsAlone) {
    MedPatient p;
    p.Id = "p1";
    p.Covers = {cover("k1", "c1")};
    // BillIid and BillQueued are set only in the rows, so the refusal has to come from the stored
    // state, not from the objects passed in.
    MedVisit billed = visit("billed", {{"BillIid", 9}});
    MedAppt queued = ticket("queued", {{"BillQueued", 1}});
    MedVisit absent;
    absent.Id = "absent";
    absent.Charges = {charge(1, 1, 10)};
    // Read after the rows are stored, so that only the three setPayer calls are measured.
    const qint64 before = moneyVer();
    run(MedStore::setPayer(billed, "k1", p));
    run(MedStore::setPayer(queued, "k1", p));
    run(MedStore::setPayer(absent, "k1", p));
    EXPECT_EQ(moneyVer(), before);
    for (const InsBill* b : {static_cast<const InsBill*>(&billed), static_cast<const InsBill*>(&queued),
                             static_cast<const InsBill*>(&absent)}) {
        EXPECT_EQ(b->PayCover, "");
        EXPECT_FALSE(b->PayManual);
        EXPECT_EQ(b->PayEst, -1);
    }
    EXPECT_EQ(stored("MedVisit", "billed")["PayManual"].toInt(), 0);
    EXPECT_EQ(stored("MedAppt", "queued")["PayCover"].toString(), "");
}

TEST_F(MedStoreBills, AHeldPayerStaysInMemoryUntilTheFirstSaveStoresIt) {
    MedPatient p;
    p.Id = "p1";
    p.Covers = {cover("k1", "c1")};
    // The patient is stored as well because saveVisit looks up the policies itself, whatever
    // patient holdPayer was given.
    insertRow(*db, "MedPatient", {{"Id", p.Id}, {"Scope", slug}, {"CoversJson", InsCover::jsonOf(p.Covers)}});
    struct Case {
        const char* cover;
        const MedPatient* patient;
        // The cover expected to price the held estimate only. In the last case holding k1 without
        // a patient gives the cash price, but the save then finds the stored patient and prices
        // with k1.
        std::optional<InsCover> pricedBy;
    } cases[] = {{"k1", &p, cover("k1", "c1")}, {"", &p, std::nullopt}, {"k1", nullptr, std::nullopt}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.cover) + (k.patient ? " with the patient" : " without a patient"));
        MedVisit v;
        v.PatientId = "p1";
        v.VisitDate = kVisitAt;
        v.Charges = {charge(1, 2, 617.2)};
        // Priced on the lines given, which may be ahead of the visit's own.
        const QList<MedCharge> onScreen = {charge(1, 1, 617.2)};
        MedStore::holdPayer(v, k.cover, onScreen, k.patient);
        const double est = MedStore::payEstOf(onScreen, k.pricedBy);
        EXPECT_EQ(v.PayCover, k.cover);
        EXPECT_TRUE(v.PayManual);
        EXPECT_DOUBLE_EQ(v.PayEst, est);
        EXPECT_TRUE(outbox().isEmpty());

        run(MedStore::saveVisit(v));
        const DbRow row = stored("MedVisit", v.Id);
        EXPECT_EQ(row["PayCover"].toString(), k.cover);
        EXPECT_EQ(row["PayManual"].toInt(), 1);
        // The save prices the stored lines under the held choice and the stored patient's policies.
        EXPECT_DOUBLE_EQ(row["PayEst"].toDouble(), MedStore::payEstOf(v.Charges, p.coverById(k.cover)));
        // Empties the outbox so that the next case can again check that holding a payer queues
        // nothing.
        for (const PendingOp& op : outbox()) run(MedStore::dropPending(op));
    }
}

// ---- Approval numbers

TEST_F(MedStoreBills, SetBillApprovalChangesTheRowThatHoldsTheId) {
    MedVisit v = visit("v1");
    MedAppt t = ticket("t1");
    // Unlike queueBill, this call does not trim, so the leading space survives in both the row and
    // the object.
    run(MedStore::setBillApproval(v, " AP-1"));
    run(MedStore::setBillApproval(t, "AP-2"));
    EXPECT_EQ(stored("MedVisit", "v1")["BillApproval"].toString(), " AP-1");  // as given
    EXPECT_EQ(stored("MedAppt", "t1")["BillApproval"].toString(), "AP-2");
    EXPECT_EQ(v.BillApproval, " AP-1");
    EXPECT_EQ(t.BillApproval, "AP-2");

    MedVisit absent;
    absent.Id = "absent";
    const qint64 before = moneyVer();
    run(MedStore::setBillApproval(absent, "AP-3"));
    EXPECT_EQ(moneyVer(), before);
    EXPECT_EQ(absent.BillApproval, "");
    // Searches the whole table, so a write that landed on another visit would be found too.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedVisit WHERE BillApproval = 'AP-3'").toInt(), 0);
}

// ---- What each patient owes

TEST_F(MedStoreBills, OwedByPatientListsOnlyPatientsWithOpenAmounts) {
    visit("v1", {{"PayEst", 30.0}});
    visit("v2", {{"PatientId", "p2"}, {"PayEst", 20.0}, {"Paid", 20.0}});
    const QHash<QString, double> owed = run(MedStore::owedByPatient(slug));
    EXPECT_DOUBLE_EQ(owed.value("p1"), 30.0);
    // A settled patient, here 20 owed and 20 paid, must be left out of the result. Checking
    // value() alone would not show this, since it also gives 0 for a missing key.
    EXPECT_FALSE(owed.contains("p2"));
}

}  // namespace
