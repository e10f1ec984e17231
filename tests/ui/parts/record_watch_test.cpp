// What the watch over one shown record tells its screen: a copy changed elsewhere, once; never the
// screen's own save, its acceptance by the server, nor the same copy pulled back.
#include <gtest/gtest.h>

#include "data/store/med_store.h"
#include "support/clinic_records.h"
#include "sync/sync_service.h"
#include "ui/pages/patient/clinic_patient_fixture.h"
#include "ui/parts/record_watch.h"

namespace {

class RecordWatchTest : public ClinicPatientUiTest {
  protected:
    void SetUp() override {
        ClinicPatientUiTest::SetUp();
        signInForPatient();
        run(MedStore::save(patient));
        syncHere();
        watch = std::make_unique<RecordWatch>([id = patient.Id]() -> QCoro::Task<std::optional<RecordCopy>> {
            auto reading = MedStore::get(id);
            const std::optional<MedPatient> found = co_await reading;
            if (!found) co_return std::nullopt;
            co_return RecordCopy::of(*found);
        });
        QObject::connect(watch.get(), &RecordWatch::newer, [this] { ++told; });
        watch->take(RecordCopy::of(*run(MedStore::get(patient.Id))));
    }
    void TearDown() override {
        watch.reset();
        ClinicPatientUiTest::TearDown();
    }
    void syncHere() {
        run(SyncService::trySync());
        run(SyncService::waitIdle());
    }
    // Notices come and every read they start has ended.
    void settle() {
        SyncService::raiseChanged();
        QTest::qWait(60);
    }
    // The screen's own save, as every screen makes it: held while it is written, taken back after.
    void ownSave(const QString& phone) {
        MedPatient p = *run(MedStore::get(patient.Id));
        p.Phone = phone;
        watch->hold();
        run(MedStore::save(p));
        run(SyncService::refreshPending());
        run(watch->retake());
    }

    std::unique_ptr<RecordWatch> watch;
    int told = 0;
};

TEST_F(RecordWatchTest, TheScreensOwnSaveItsAcceptanceAndItsCopyPulledBackTellNothing) {
    ownSave(QStringLiteral("0944222333"));
    settle();
    // Pushed, accepted with a new stamp, then pulled back as the server keeps it.
    syncHere();
    ASSERT_FALSE(run(MedStore::get(patient.Id))->Dirty);
    ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), testing_support::Family::Patients,
                                         patient.Id, [](nlohmann::ordered_json&) {}));
    syncHere();
    settle();
    EXPECT_EQ(told, 0);
}

TEST_F(RecordWatchTest, AChangeMadeElsewhereIsToldOnceHoweverManyNoticesFollow) {
    ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), testing_support::Family::Patients,
                                         patient.Id,
                                         [](nlohmann::ordered_json& row) { row["Phone"] = "0955333444"; }));
    syncHere();
    EXPECT_TRUE(waitFor([this] { return told == 1; }));
    settle();
    settle();
    EXPECT_EQ(told, 1);
    // A second change is news again.
    ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), testing_support::Family::Patients,
                                         patient.Id,
                                         [](nlohmann::ordered_json& row) { row["Phone"] = "0966444555"; }));
    syncHere();
    EXPECT_TRUE(waitFor([this] { return told == 2; }));
}

TEST_F(RecordWatchTest, AChangeStoredWhileTheScreenSavesIsNotTakenForItsOwn) {
    watch->hold();
    MedPatient other = *run(MedStore::get(patient.Id));
    other.Notes = QStringLiteral("Saved by another screen meanwhile");
    run(MedStore::save(other));
    settle();
    EXPECT_EQ(told, 0) << "held: nothing is told while the screen's save runs";
    // Its save failed: what is stored is looked at again against the copy it shows.
    watch->release();
    EXPECT_TRUE(waitFor([this] { return told == 1; }));
}

}  // namespace
