// A clinic server that comes back holding less than the device was given (restored from an older
// copy, or started afresh): the device notices that the server's counters are behind its cursors,
// says so, and pulls what the server holds from the start instead of waiting for stamps it will not
// see again.
#include <gtest/gtest.h>

#include <memory>

#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class ServerRestart : public SyncTest {
  protected:
    // The stand-in stops and a new one, holding nothing, answers on the same address.
    testing_support::ClinicStandIn& restartedEmpty() {
        const int port = server.port();
        server.stop();
        fresh = std::make_unique<testing_support::ClinicStandIn>(port);
        fresh->addUser("clinic-a", "omar", "pw-omar", "Omar Haddad", true);
        return *fresh;
    }
    QStringList localNames() {
        QStringList out;
        for (const DbRow& r : rows("SELECT Name FROM MedPatient ORDER BY Name"))
            out << r.value("Name").toString();
        return out;
    }

    std::unique_ptr<testing_support::ClinicStandIn> fresh;
};

TEST_F(ServerRestart, AServerBehindTheDevicesCursorsIsPulledFromTheStartAndTheUserIsTold) {
    savedPatient("Huda Ali");
    for (const char* name : {"Nour Aziz", "Rami Saleh", "Sara Khoury"})
        records.put("clinic-a", Family::Patients, OJson{{"Id", std::string("p-") + name}, {"Name", name}});
    ASSERT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::n("svc.syncSent", 1)));
    const long long before =
        Js(run(LocalStore::getJson(SyncService::cursorKey("clinic-a"))).value()).i("Patients");
    ASSERT_EQ(before, 4);

    // Another desk has already given the new server a patient: its stamp is below the device's cursor.
    testing_support::ClinicStandIn& now = restartedEmpty();
    now.records().put("clinic-a", Family::Patients, OJson{{"Id", "p-new"}, {"Name", "Zaid Omran"}});
    const SyncService::Outcome told = run(SyncService::trySync());
    EXPECT_TRUE(told.first);
    EXPECT_EQ(told.second, L::t("svc.syncOk") + "\n\n" + L::t("svc.serverBehind"));
    EXPECT_TRUE(traced("عدّاد الخادم خلف ما استلمه الجهاز"));
    EXPECT_TRUE(localNames().contains("Zaid Omran")) << localNames().join(", ").toStdString();
    // What the device had stays; the cursors are the new server's.
    EXPECT_EQ(localNames().size(), 5);
    EXPECT_EQ(Js(run(LocalStore::getJson(SyncService::cursorKey("clinic-a"))).value()).i("Patients"), 1);

    // In step again: the next sync says nothing of it and brings what is new.
    now.records().put("clinic-a", Family::Patients, OJson{{"Id", "p-next"}, {"Name", "Yara Haddad"}});
    EXPECT_EQ(run(SyncService::trySync()), SyncService::Outcome(true, L::t("svc.syncOk")));
    EXPECT_TRUE(localNames().contains("Yara Haddad"));
    EXPECT_EQ(tracedCount("عدّاد الخادم خلف ما استلمه الجهاز"), 1);
}

TEST_F(ServerRestart, AQuietPullFromTheStartIsWrittenToTheSyncLogToo) {
    for (const char* name : {"Nour Aziz", "Rami Saleh"})
        records.put("clinic-a", Family::Patients, OJson{{"Id", std::string("p-") + name}, {"Name", name}});
    run(SyncService::quietCycle());
    testing_support::ClinicStandIn& now = restartedEmpty();
    now.records().put("clinic-a", Family::Patients, OJson{{"Id", "p-new"}, {"Name", "Zaid Omran"}});
    run(SyncService::quietCycle());
    EXPECT_TRUE(localNames().contains("Zaid Omran"));
    EXPECT_TRUE(traced("عدّاد الخادم خلف ما استلمه الجهاز"));
}

}  // namespace
