// Two devices of one clinic against one server: each device is an account of its own on this
// machine (its own database file), so switching the signed-in account switches the device.
#include <gtest/gtest.h>

#include "data/bill_samples.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class TwoDevices : public SyncTest {
  protected:
    struct Device {
        QString user;
        QString password;
        QString scope() const { return "clinic-a:" + user; }
    };

    void become(const Device& d) { becomeDevice(d.user, d.password, d.scope()); }
    QList<PendingOp> waiting(const Device& d) { return run(LocalStore::pending(d.scope())); }
    DbRow local(const QString& table, const QString& id) {
        const QList<DbRow> r = rows("SELECT * FROM " + table + " WHERE Id = ?", {id});
        return r.isEmpty() ? DbRow() : r.first();
    }
    // The device's row holds what the server holds.
    void expectServerRow(Family family, const QString& table, const QString& id, const QStringList& columns) {
        const std::optional<OJson> there = records.row("clinic-a", family, id);
        ASSERT_TRUE(there) << id.toStdString();
        const DbRow here = local(table, id);
        EXPECT_EQ(here.value("Dirty").toInt(), 0) << table.toStdString();
        EXPECT_EQ(here.value("ServerStamp").toLongLong(), there->value("ServerStamp", 0LL))
            << table.toStdString();
        for (const QString& c : columns)
            EXPECT_EQ(here.value(c).toString().toStdString(), Js(*there).s(c).toStdString())
                << table.toStdString() << "." << c.toStdString();
    }

    Device a{"omar", "pw-omar"};
    Device b{"lina", "pw-lina"};
};

TEST_F(TwoDevices, ChangesMadeOfflineOnOneDeviceReachTheOtherAndBothConverge) {
    // Device A works offline: a patient, a visit with charges, its bill and a payment.
    become(a);
    AppSession::setOffline(true);
    const MedPatient patient = savedPatient("Rana Haddad");
    MedVisit visit = savedVisit(patient.Id, {charge(1, 1, 120), charge(2, 2, 40)});
    run(MedStore::queueBill(visit));
    run(MedStore::queuePay(visit, 150));
    ASSERT_EQ(waiting(a).size(), 4);

    // Back online, A syncs everything.
    const SyncService::Outcome synced = run(SyncService::trySync());
    EXPECT_EQ(synced, SyncService::Outcome(true, L::n("svc.syncSent", 4)));
    EXPECT_TRUE(waiting(a).isEmpty());
    ASSERT_TRUE(bills.bill("clinic-a", visit.Id));
    ASSERT_EQ(bills.payments("clinic-a").size(), 1);
    EXPECT_EQ(bills.payments("clinic-a")[0].value("amount", 0.0), 150.0);

    // B's automatic cycle brings them, and its "pulled" event says what came.
    become(b);
    QList<PullCounts> pulled;
    QObject listening;  // the connection ends with the test
    QObject::connect(SyncService::pulled(), &PulledFeed::pulled, &listening,
                     [&pulled](const PullCounts& c) { pulled << c; });
    AutoSync::setEnabled(true);
    run(AutoSync::tick());
    AutoSync::setEnabled(false);
    ASSERT_EQ(pulled.size(), 1);
    EXPECT_EQ(pulled[0].patients, 1);
    EXPECT_EQ(pulled[0].visits, 1);
    EXPECT_EQ(pulled[0].attachments, 0);
    EXPECT_EQ(pulled[0].appointments, 0);
    EXPECT_EQ(pulled[0].results, 0);
    EXPECT_EQ(local("MedPatient", patient.Id).value("Name").toString(), "Rana Haddad");
    EXPECT_EQ(local("MedVisit", visit.Id).value("Paid").toDouble(), 150.0);

    // B edits the patient while A edits the visit.
    std::optional<MedPatient> onB = run(MedStore::get(patient.Id));
    ASSERT_TRUE(onB);
    onB->Phone = "0944555666";
    run(MedStore::save(*onB));
    EXPECT_TRUE(run(SyncService::trySync()).first);

    become(a);
    std::optional<MedVisit> onA = run(MedStore::getVisit(visit.Id));
    ASSERT_TRUE(onA);
    onA->Plan = "Rest and fluids";
    run(MedStore::saveVisit(*onA));
    // A pull while A's visit is still unsent leaves it alone.
    run(SyncService::quietCycle());
    EXPECT_EQ(local("MedVisit", visit.Id).value("Plan").toString(), "Rest and fluids");
    EXPECT_TRUE(run(SyncService::trySync()).first);
    expectServerRow(Family::Patients, "MedPatient", patient.Id, {"Name", "Phone", "FileNo"});
    expectServerRow(Family::Visits, "MedVisit", visit.Id, {"Plan", "Version"});
    EXPECT_EQ(local("MedPatient", patient.Id).value("Phone").toString(), "0944555666");

    become(b);
    EXPECT_TRUE(run(SyncService::trySync()).first);
    expectServerRow(Family::Patients, "MedPatient", patient.Id, {"Name", "Phone", "FileNo"});
    expectServerRow(Family::Visits, "MedVisit", visit.Id, {"Plan", "Version"});
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), 1);
    EXPECT_EQ(records.rows("clinic-a", Family::Visits).size(), 1);
}

TEST_F(TwoDevices, TheDevicesUsedInAVisitReachTheOtherDeviceAndSurviveItsNextPull) {
    become(a);
    const MedPatient patient = savedPatient("Huda");
    MedVisit visit = savedVisit(patient.Id);
    visit.Devices = {
        MedDeviceUse{"dev-ecg", "ECG", "Sinus rhythm", QDateTime(QDate(2026, 3, 4), QTime(9, 40))}};
    run(MedStore::saveVisit(visit));
    EXPECT_TRUE(run(SyncService::trySync()).first);
    // Each device's next pull brings the server's copy, over the sent one on A.
    for (Device* device : {&a, &b}) {
        become(*device);
        EXPECT_TRUE(run(SyncService::trySync()).first);
        const std::optional<MedVisit> stored = run(MedStore::getVisit(visit.Id));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->Devices.size(), 1) << device->user.toStdString();
        EXPECT_EQ(stored->Devices[0].DevId, "dev-ecg");
        EXPECT_EQ(stored->Devices[0].Result, "Sinus rhythm");
    }
}

TEST_F(TwoDevices, ARowStillDirtyOnADeviceIsNeverOverwrittenByAPull) {
    become(a);
    const MedPatient patient = savedPatient("Sami");
    EXPECT_TRUE(run(SyncService::trySync()).first);

    become(b);
    run(SyncService::trySync());
    std::optional<MedPatient> onB = run(MedStore::get(patient.Id));
    ASSERT_TRUE(onB);
    onB->Notes = "from B";
    run(MedStore::save(*onB));

    become(a);
    std::optional<MedPatient> onA = run(MedStore::get(patient.Id));
    onA->Notes = "from A";
    run(MedStore::save(*onA));
    EXPECT_TRUE(run(SyncService::trySync()).first);

    become(b);
    // Only pull: the local change is still waiting (and no automatic cycle may send it meanwhile).
    run(SyncService::pullCore(b.scope()));
    EXPECT_EQ(local("MedPatient", patient.Id).value("Notes").toString(), "from B");
    EXPECT_EQ(local("MedPatient", patient.Id).value("Dirty").toInt(), 1);
    EXPECT_EQ(waiting(b).size(), 1);
}

}  // namespace
