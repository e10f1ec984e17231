// A payment whose reply never came back, or came back as a server fault after the server had taken it:
// the due stays right before, during and after, and the server ends with the payment once.
#include <gtest/gtest.h>

#include "data/bill_samples.h"
#include "sync/sync_fixture.h"

using testing_support::ClinicFault;
using testing_support::run;

namespace {

struct PayFaultCase {
    const char* name;
    ClinicFault::Kind kind;
    int status;
    bool commits;  // whether the server takes the payment before failing
};

const QList<PayFaultCase>& payFaultCases() {
    static const QList<PayFaultCase> cases{
        {"connection dropped before the server worked", ClinicFault::Kind::Drop, 0, false},
        {"reply lost after commit", ClinicFault::Kind::CommitThenDrop, 0, true},
        {"500 after commit", ClinicFault::Kind::CommitThenError, 500, true},
        {"502 after commit", ClinicFault::Kind::CommitThenError, 502, true},
        {"504 after commit", ClinicFault::Kind::CommitThenError, 504, true},
    };
    return cases;
}

class PayOnce : public SyncTest {
  protected:
    // A visit or a ticket of 400 known to the server, with 100 taken at the desk and not yet sent.
    struct Paying {
        QString id;
        QString patientId;
        std::function<double()> due;
    };

    Paying payingVisit(bool billed) {
        const MedPatient patient = savedPatient("Rana");
        MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 400)});
        if (billed) run(MedStore::queueBill(visit));
        EXPECT_TRUE(run(SyncService::trySync()).first);
        run(MedStore::queuePay(visit, 100));
        const QString id = visit.Id;
        return {id, patient.Id, [id] { return run(MedStore::getVisit(id))->due(); }};
    }

    Paying payingTicket() {
        MedDeptItem lab;
        lab.id = "lab";
        lab.name = "Lab";
        lab.kind = 1;  // a department that bills its tickets
        med().depts = {lab};
        applyMed();
        const MedPatient patient = savedPatient("Rana");
        MedAppt ticket;
        ticket.PatientId = patient.Id;
        ticket.PatientName = patient.Name;
        ticket.DeptId = "lab";
        ticket.StartAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
        ticket.Charges = {charge(1, 1, 400)};
        run(MedStore::saveAppt(ticket));
        EXPECT_TRUE(run(SyncService::trySync()).first);
        run(MedStore::queueApptPay(ticket, 100));
        const QString id = ticket.Id;
        return {id, patient.Id, [id] { return run(MedStore::getAppt(id))->due(); }};
    }

    // The server's payments of the visit or ticket.
    QList<OJson> paymentsOf(const QString& id) const {
        QList<OJson> out;
        for (const OJson& p : bills.payments("clinic-a"))
            if (p.value("visitId", "") == id.toStdString()) out.append(p);
        return out;
    }

    double owed(const QString& patientId) { return run(MedStore::owedByPatient(slug)).value(patientId); }

    // The payment's own cycle fails, a background cycle and a pull come while the server still fails,
    // then the server answers again and one quiet cycle ends it: the due is 300 at every step.
    void checkCountedOnce(const PayFaultCase& c, const Paying& paying) {
        EXPECT_EQ(paying.due(), 300);
        server.inject("Med/VisitPay", {c.kind, "Gateway", true, c.status, {}, -1});

        run(SyncService::trySync());
        EXPECT_EQ(paying.due(), 300);
        run(SyncService::quietCycle());
        run(SyncService::pull(scope));
        EXPECT_EQ(paying.due(), 300);
        EXPECT_EQ(owed(paying.patientId), 300);
        EXPECT_EQ(paymentsOf(paying.id).size(), c.commits ? 1 : 0);
        ASSERT_EQ(outbox().size(), 1);
        EXPECT_FALSE(SyncService::isRejected(outbox()[0]));

        server.clearFaults();
        run(SyncService::quietCycle());
        EXPECT_TRUE(outbox().isEmpty());
        EXPECT_EQ(paying.due(), 300);
        EXPECT_EQ(owed(paying.patientId), 300);
        ASSERT_EQ(paymentsOf(paying.id).size(), 1);
        EXPECT_EQ(paymentsOf(paying.id)[0].value("amount", 0.0), 100.0);
        run(SyncService::pull(scope));
        EXPECT_EQ(paying.due(), 300);
    }

    void startOver() {
        run(db->exec("DELETE FROM PendingOp"));
        server.clearFaults();
        SyncService::clearMemory();
    }
};

TEST_F(PayOnce, AVisitsPaymentIsCountedOnceWhateverHappensToItsReply) {
    for (const PayFaultCase& c : payFaultCases()) {
        SCOPED_TRACE(c.name);
        startOver();
        checkCountedOnce(c, payingVisit(false));
    }
}

TEST_F(PayOnce, ABilledVisitsPaymentIsCountedOnceWhateverHappensToItsReply) {
    for (const PayFaultCase& c : payFaultCases()) {
        SCOPED_TRACE(c.name);
        startOver();
        checkCountedOnce(c, payingVisit(true));
    }
}

TEST_F(PayOnce, ATicketsPaymentIsCountedOnceWhateverHappensToItsReply) {
    for (const PayFaultCase& c : payFaultCases()) {
        SCOPED_TRACE(c.name);
        startOver();
        checkCountedOnce(c, payingTicket());
    }
}

// The bill goes out while the payment taken before it still fails: the bill's paid figure already
// holds the payment, which must not count beside the pending amount.
TEST_F(PayOnce, ABillAcceptedWhileItsPaymentStillFailsKeepsTheDueRight) {
    const MedPatient patient = savedPatient("Rana");
    MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 400)});
    EXPECT_TRUE(run(SyncService::trySync()).first);
    run(MedStore::queuePay(visit, 100));
    server.inject("Med/VisitPay", {ClinicFault::Kind::CommitThenError, "Gateway", true, 502, {}, -1});
    run(SyncService::trySync());
    run(MedStore::queueBill(visit));

    run(SyncService::trySync());
    const MedVisit billed = *run(MedStore::getVisit(visit.Id));
    EXPECT_GT(billed.BillIid, 0);
    EXPECT_EQ(billed.due(), 300);

    server.clearFaults();
    run(SyncService::quietCycle());
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(run(MedStore::getVisit(visit.Id))->due(), 300);
    EXPECT_EQ(run(MedStore::getVisit(visit.Id))->Paid, 100);
    EXPECT_EQ(bills.payments("clinic-a").size(), 1);
}

// A payment taken on another device reaches this one with the pull once nothing waits here.
TEST_F(PayOnce, APulledPaymentCountsOnceNoPaymentWaitsHere) {
    const MedPatient patient = savedPatient("Rana");
    MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 400)});
    EXPECT_TRUE(run(SyncService::trySync()).first);
    records.update("clinic-a", Family::Visits, visit.Id, [](OJson& row) { row["Paid"] = 150.0; });

    run(SyncService::pull(scope));
    EXPECT_EQ(run(MedStore::getVisit(visit.Id))->due(), 250);
}

}  // namespace
