// The patient file editor while another desk changes the same file: an untouched form takes the
// newer copy where the user was; a form with unsaved edits keeps them, says that a newer copy came
// and shows it only once the user agreed to drop the edits.
#include <QScrollArea>
#include <QScrollBar>

#include "support/clinic_records.h"
#include "sync/sync_service.h"
#include "ui/pages/newer_copy_steps.h"
#include "ui/pages/patient/patient_fixture.h"

namespace {

using testing_support::Family;
using OJson = nlohmann::ordered_json;

class PatientNewerCopyTest : public PatientUiTest {
  protected:
    // Rana's file as this desk has it after a sync: on the stand-in and out of the outbox.
    MedPatient syncedRana() {
        signInForPatient();
        const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
        syncHere();
        return rana;
    }
    void syncHere() { newer_copy_steps::syncHere(); }
    void changeOnServer(const QString& id, const std::function<void(OJson&)>& change) {
        ASSERT_TRUE(standIn.records().update(QStringLiteral("clinic-a"), Family::Patients, id, change));
    }
    QString typed(const QString& key) { return newer_copy_steps::typedIn(nav->top(), key); }
    bool lineShown() { return newer_copy_steps::lineShownIn(nav->top()); }
    void openCard(const QString& key) {
        if (!cardOpen(key)) tapKey(QStringLiteral("fold-") + key);
        ASSERT_TRUE(cardOpen(key)) << key.toStdString();
    }
    // Another desk's new phone, brought by this desk's sync, while the user typed a new name.
    void editedWhileChanged(const MedPatient& rana) {
        openEditor(rana.Id);
        openCard(QStringLiteral("identity"));
        openCard(QStringLiteral("contact"));
        type(QStringLiteral("ptName"), QStringLiteral("Rana Khalil Saad"));
        changeOnServer(rana.Id, [](OJson& row) { row["Phone"] = "0944222333"; });
        syncHere();
        ASSERT_TRUE(waitFor([this] { return lineShown(); }));
    }
};

TEST_F(PatientNewerCopyTest, AnUntouchedFileTakesAnotherDesksChangeWhereTheUserWas) {
    const MedPatient rana = syncedRana();
    window.resize(720, 560);
    openEditor(rana.Id);
    openCard(QStringLiteral("identity"));
    openCard(QStringLiteral("contact"));
    auto* scroll = find<QScrollArea>(QStringLiteral("patientScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int was = bar->value();
    ASSERT_EQ(typed(QStringLiteral("ptPhone")), rana.Phone);

    changeOnServer(rana.Id, [](OJson& row) {
        row["Name"] = "Rana Khalil Saad";
        row["Phone"] = "0944222333";
    });
    syncHere();
    EXPECT_TRUE(
        waitFor([this] { return typed(QStringLiteral("ptName")) == QStringLiteral("Rana Khalil Saad"); }));
    EXPECT_EQ(typed(QStringLiteral("ptPhone")), QStringLiteral("0944222333"));
    EXPECT_FALSE(lineShown());
    auto* again = find<QScrollArea>(QStringLiteral("patientScroll"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitFor([&] { return again->verticalScrollBar()->value() == was; }))
        << again->verticalScrollBar()->value() << " for " << was;
}

TEST_F(PatientNewerCopyTest, AnEditedFileKeepsWhatWasTypedAndSaysANewerCopyCame) {
    const MedPatient rana = syncedRana();
    editedWhileChanged(rana);
    EXPECT_EQ(typed(QStringLiteral("ptName")), QStringLiteral("Rana Khalil Saad"));
    EXPECT_EQ(typed(QStringLiteral("ptPhone")), rana.Phone);
    EXPECT_EQ(textOf(QStringLiteral("newerCopyText")), L::t(QStringLiteral("med.newerCopy")));
    // Nothing was written over the newer copy.
    EXPECT_EQ(run(MedStore::get(rana.Id))->Name, QStringLiteral("Rana Khalil"));
    EXPECT_EQ(outboxOf(QStringLiteral("patient")), 0);
}

TEST_F(PatientNewerCopyTest, TheNewerCopyShowsOnlyOnceTheUserAgreesToDropTheEdits) {
    const MedPatient rana = syncedRana();
    editedWhileChanged(rana);

    tapKey(QStringLiteral("newerCopyShow"));
    EXPECT_EQ(answerConfirm(false), L::t(QStringLiteral("med.newerCopyAsk")));
    QCoreApplication::processEvents();
    EXPECT_EQ(typed(QStringLiteral("ptName")), QStringLiteral("Rana Khalil Saad"));
    EXPECT_TRUE(lineShown());

    tapKey(QStringLiteral("newerCopyShow"));
    EXPECT_EQ(answerConfirm(true), L::t(QStringLiteral("med.newerCopyAsk")));
    EXPECT_TRUE(waitFor([this] { return typed(QStringLiteral("ptPhone")) == QStringLiteral("0944222333"); }));
    EXPECT_EQ(typed(QStringLiteral("ptName")), QStringLiteral("Rana Khalil"));
    EXPECT_FALSE(lineShown());
}

TEST_F(PatientNewerCopyTest, NeitherAnotherFileNorTheSameCopyStampedAgainShowsTheLine) {
    const MedPatient rana = syncedRana();
    const MedPatient huda = storedPatient("Huda Ali", {{"SY", 1, "02012345678"}});
    syncHere();
    openEditor(rana.Id);
    openCard(QStringLiteral("identity"));
    type(QStringLiteral("ptName"), QStringLiteral("Rana Khalil Saad"));

    changeOnServer(huda.Id, [](OJson& row) { row["Phone"] = "0955333444"; });
    // Stamped again on the server with nothing changed, as a copy comes back after its acceptance.
    changeOnServer(rana.Id, [](OJson&) {});
    syncHere();
    ASSERT_EQ(run(MedStore::get(huda.Id))->Phone, QStringLiteral("0955333444"));
    EXPECT_GT(run(MedStore::get(rana.Id))->ServerStamp, rana.ServerStamp);
    QTest::qWait(50);
    EXPECT_FALSE(lineShown());
    EXPECT_EQ(typed(QStringLiteral("ptName")), QStringLiteral("Rana Khalil Saad"));
}

TEST_F(PatientNewerCopyTest, AnotherScreensSaveOnThisDeskIsANewerCopyToo) {
    const MedPatient rana = syncedRana();
    openEditor(rana.Id);
    openCard(QStringLiteral("identity"));
    type(QStringLiteral("ptName"), QStringLiteral("Rana Khalil Saad"));
    // The allergy strip of another screen adds an allergy to the same file.
    MedPatient other = *run(MedStore::get(rana.Id));
    other.Safety.append(MedSafetyItem{1, QStringLiteral("Pénicilline"), QString()});
    run(MedStore::save(other));
    run(SyncService::refreshPending());
    EXPECT_TRUE(waitFor([this] { return lineShown(); }));
    EXPECT_EQ(typed(QStringLiteral("ptName")), QStringLiteral("Rana Khalil Saad"));
}

TEST_F(PatientNewerCopyTest, TheLineIsPicturedInEveryLanguage) {
    const MedPatient rana = syncedRana();
    editedWhileChanged(rana);
    pictureEveryLang(QStringLiteral("patient"), QStringLiteral("newer-copy"), 40);
    EXPECT_TRUE(cutTexts(nav->top(), QStringLiteral("newerCopyText")).isEmpty());
}

}  // namespace
