// The patient file's referral and device-use rows: a tap opens the ticket or the visit the row
// stands for, and the card reads its list again once that screen is closed.
#include <QDateTime>
#include <algorithm>

#include "core/env/clock.h"
#include "data/records/med_appt.h"
#include "data/records/med_visit.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/patient_fixture.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pics/pic_avatar.h"
#include "ui/shown_dialogs.h"
#include "ui/used/used_line.h"

// Stores referrals and visits straight into the local store, opens the patient's editor and
// follows its rows to other screens and back. Several tests change a record behind the editor's
// back, so a new text in a row proves that the card read its list again.
class PatientRowsTest : public PatientUiTest {
  protected:
    void TearDown() override {
        // The registered screens outlive a single test, so they are cleared here, before the base
        // fixture takes its own parts down.
        main_screens::clear();
        PatientUiTest::TearDown();
    }
    // Whether a text of the row reads `text`, or holds it when `within`.
    bool rowSays(const QString& key, const QString& text, bool within = true) {
        QWidget* row = find(key);
        // A missing row counts as "does not say", so this can be polled with waitFor while the
        // card is still building its list.
        if (!row) return false;
        const QList<KitText*> texts = row->findChildren<KitText*>();
        return std::any_of(texts.begin(), texts.end(),
                           [&](KitText* t) { return within ? t->text().contains(text) : t->text() == text; });
    }
    // Stores the referral and returns it with its Id, which the tests need to find the row
    // "patientTicket-" plus Id.
    MedAppt referral(const QString& patientId, int status, const QDateTime& at) {
        MedAppt a;
        a.Id = MedStore::newId();
        a.PatientId = patientId;
        a.PatientName = QStringLiteral("Rana Khalil");
        a.DeptId = QStringLiteral("lab");
        a.Status = status;
        a.StartAt = at;
        run(MedStore::saveAppt(a));
        return a;
    }
    // The clinic's one device; visitWithDevice(…, "ECG") names it.
    static MedDeviceItem ecg() { return {"dev-ECG", "ECG", "ecg", "", "", ""}; }
    MedVisit visitWithDevice(const QString& patientId, const QDateTime& at, const QString& device) {
        MedVisit v;
        v.PatientId = patientId;
        v.Status = 1;
        v.VisitDate = at;
        v.DoctorName = QStringLiteral("Omar Haddad");
        MedDeviceUse use;
        use.DevId = QStringLiteral("dev-") + device;
        use.Name = device;
        // The use falls ten minutes after the visit began: a visit at 10:00 has its use at 10:10.
        use.At = at.addSecs(600);
        v.Devices << use;
        run(MedStore::saveVisit(v));
        return v;
    }
};

TEST_F(PatientRowsTest, ATappedReferralOpensItsTicketAndTheCardReadsTheListAgainOnceItCloses) {
    signIn(withRoles);
    // Rows reach the ticket page through these registered screens; the next test shows that
    // without them a tap leads nowhere.
    main_screens::provideBuiltIns();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const QDateTime morning(QDate::currentDate(), QTime(9, 30));
    const MedAppt older = referral(rana.Id, 1, morning);
    // One hour after the older one, so 10:30 against 9:30, and with another status so that the two
    // rows cannot be mistaken for each other.
    const MedAppt newer = referral(rana.Id, 0, morning.addSecs(3600));
    PatientPage* editor = openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    ASSERT_TRUE(rowSays("patientTicket-" + newer.Id, L::t("med.apS0")));
    tapKey("patientTicket-" + newer.Id);
    TicketPage* ticket = nullptr;
    // The page opens some time after the tap, so the pointer is fetched again on each try until
    // the top screen is a ticket.
    ASSERT_TRUE(waitFor([&] { return (ticket = qobject_cast<TicketPage*>(nav->top())) != nullptr; }));
    EXPECT_EQ(ticket->apptId(), newer.Id);
    ASSERT_TRUE(waitFor([ticket] { return !ticket->loading(); }));
    // Done meanwhile, as another desk would: the row says so once the editor is back on top.
    MedAppt done = *run(MedStore::getAppt(newer.Id));
    done.Status = 3;
    // Written to the store and not through the open ticket page, so the editor can learn of it
    // just by reading again.
    run(MedStore::saveAppt(done));
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
    EXPECT_TRUE(waitFor([&] { return rowSays("patientTicket-" + newer.Id, L::t("med.apS3")); }));
    // The referral that was not touched keeps its status after the list is read again.
    EXPECT_TRUE(rowSays("patientTicket-" + older.Id, L::t("med.apS1")));
    showCard("tickets");
    pictureAll("tickets-tapped");
}

TEST_F(PatientRowsTest, WithoutTheTicketScreenAReferralRowOpensNothing) {
    signIn(withRoles);
    // Cleared explicitly so that the test does not depend on what was registered before it.
    main_screens::clear();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const MedAppt sent = referral(rana.Id, 1, QDateTime(QDate::currentDate(), QTime(9, 30)));
    PatientPage* editor = openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    ASSERT_NE(find("patientTicket-" + sent.Id), nullptr);
    tapKey("patientTicket-" + sent.Id);
    // There is no condition to wait for when nothing should happen, so pending events are run to
    // give a wrongly opened screen its chance to appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->top(), editor);
}

TEST_F(PatientRowsTest, ATappedDeviceUseOpensItsVisitAndTheCardReadsTheListAgainOnceItCloses) {
    signIn();
    // Only the ECG is in the clinic's list. The Ultrasound row must still show its name, which
    // comes from the use stored in the visit.
    essentials([](MedEssentials& m) { m.devices = {ecg()}; });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const QDateTime first(QDate(2026, 11, 2), QTime(10, 0));
    const MedVisit earlier = visitWithDevice(rana.Id, first, QStringLiteral("ECG"));
    const MedVisit later = visitWithDevice(rana.Id, first.addDays(7), QStringLiteral("Ultrasound"));
    PatientPage* editor = openEditor(rana.Id);
    // This card starts folded, unlike the tickets card, so its rows need a tap on the fold first.
    ASSERT_FALSE(cardOpen("devices"));
    tapKey("fold-devices");
    ASSERT_TRUE(cardOpen("devices"));
    // Newest use first: each row opens the visit it was used in.
    struct RowCase {
        QString key;
        QString device;
        QString visitId;
    };
    // The uses fall on 2 and 9 November at 10:10, so row 0 is the Ultrasound of the later visit
    // and row 1 the ECG of the earlier one.
    const QList<RowCase> rows{{"patientDeviceUse-0", "Ultrasound", later.Id},
                              {"patientDeviceUse-1", "ECG", earlier.Id}};
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.key.toStdString());
        ASSERT_TRUE(rowSays(c.key, c.device, false));
        tapKey(c.key);
        VisitPage* visit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (visit = qobject_cast<VisitPage*>(nav->top())) != nullptr; }));
        ASSERT_TRUE(waitFor([visit] { return !visit->loading(); }));
        EXPECT_EQ(visit->visit().Id, c.visitId);
        nav->pop();
        // The editor has to be back on top before the next row can be tapped.
        ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
    }
    // A result written into the visit while its screen was open shows under the use once it closes.
    tapKey("patientDeviceUse-1");
    ASSERT_TRUE(waitFor([this] { return qobject_cast<VisitPage*>(nav->top()) != nullptr; }));
    MedVisit read = *run(MedStore::getVisit(earlier.Id));
    // The visit holds a single use, so index 0 is the one shown in row 1.
    read.Devices[0].Result = QStringLiteral("Sinus rhythm");
    run(MedStore::saveVisit(read));
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
    EXPECT_TRUE(waitFor([&] { return rowSays("patientDeviceUse-1", "Sinus rhythm"); }));
    showCard("devices");
    pictureAll("devices-tapped");
}

TEST_F(PatientRowsTest, AddingADeviceOpensTodaysOwnDraftOrANewVisitAtItsDeviceList) {
    signIn();
    essentials([](MedEssentials& m) {
        m.devices = {ecg()};
        m.canTreat = true;
    });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    // Saves a visit without setting its Status, so that it still counts as a draft; the second
    // case below closes one by setting Status to 1.
    const auto draft = [&](const QDateTime& at, const QString& doctor) {
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = rana.Id;
        v.VisitDate = at;
        v.DoctorUser = doctor;
        run(MedStore::saveVisit(v));
        return v;
    };
    // One moment serves all three drafts, so they differ just in the day or the doctor under test.
    const QDateTime now = Clock::now();
    draft(now.addDays(-1), AppSession::userName());  // not today
    draft(now, QStringLiteral("someone-else"));      // not one's own
    // The name is stored in capitals to show that the draft's owner is matched without regard to
    // case.
    const MedVisit own = draft(now, AppSession::userName().toUpper());
    struct AddCase {
        const char* name;
        std::optional<QString> visitId;  // none: a new visit
    };
    // The order cannot be swapped: the first case needs the draft open and the second closes it
    // for good.
    for (const AddCase& c : {AddCase{"today's own draft", own.Id}, AddCase{"no such draft", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        if (!c.visitId) {
            // Once this one is closed, none of the three qualifies: one is from yesterday, one is
            // another doctor's and one is no longer a draft.
            MedVisit closed = *run(MedStore::getVisit(own.Id));
            closed.Status = 1;
            run(MedStore::saveVisit(closed));
        }
        PatientPage* editor = openEditor(rana.Id);
        if (!cardOpen("devices")) tapKey("fold-devices");  // the card remembers it was opened
        ASSERT_TRUE(cardOpen("devices"));
        tapKey("patientAddDevice");
        VisitPage* visit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (visit = qobject_cast<VisitPage*>(nav->top())) != nullptr; }));
        ASSERT_TRUE(waitFor([visit] { return !visit->loading(); }));
        if (c.visitId)
            EXPECT_EQ(visit->visit().Id, *c.visitId);
        else  // a new visit: nothing of it is stored yet
            EXPECT_FALSE(run(MedStore::getVisit(visit->visit().Id)).has_value());
        // The visit starts at its device list, offering the clinic's devices.
        QDialog* pick = ui_test::shownDialog(QStringLiteral("actionSheet"));
        ASSERT_TRUE(pick);
        // Dismissed without a choice, so no device is added to the visit before it is left.
        pick->reject();
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->top() == editor; }));
        // Takes the editor down as well, because each case opens its own.
        nav->pop();
    }
}

TEST_F(PatientRowsTest, OnlyAUserWhoTreatsInAClinicWithDevicesGetsTheAddButton) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    struct ButtonCase {
        bool treats;
        bool devices;
    };
    // Either condition alone is not enough: the second case takes away the right to treat and the
    // third takes away the devices.
    for (const ButtonCase& c : {ButtonCase{true, true}, ButtonCase{false, true}, ButtonCase{true, false}}) {
        SCOPED_TRACE(testing::Message() << "treats " << c.treats << ", devices " << c.devices);
        AppSession::setMed([&] {
            MedEssentials m = AppSession::med();
            m.canTreat = c.treats;
            // The copy still holds the device of the case before, so the list is emptied first;
            // otherwise the third case would keep its ECG.
            m.devices.clear();
            if (c.devices) m.devices << ecg();
            return m;
        }());
        openEditor(rana.Id);
        if (!cardOpen("devices")) tapKey("fold-devices");  // the card remembers it was opened
        ASSERT_TRUE(cardOpen("devices"));
        EXPECT_EQ(find("patientAddDevice") != nullptr, c.treats && c.devices);
        nav->pop();
    }
}

TEST_F(PatientRowsTest, RowsShowTheDepartmentsAndDevicesPicturesAndTheResultsMaterials) {
    signIn(withRoles);
    essentials([](MedEssentials& m) { m.devices = {ecg()}; });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const QDateTime morning(QDate::currentDate(), QTime(9, 30));
    const MedAppt sent = referral(rana.Id, 1, morning);
    // The result carries one used item, the syringe, which is what the row's UsedLine is expected
    // to show.
    run(MedStore::addResult(sent, QStringLiteral("Hb 13.2"), std::nullopt,
                            {UsedItem{QStringLiteral("Syringe"), QStringLiteral("2"), QString()}}));
    visitWithDevice(rana.Id, morning.addDays(-3), QStringLiteral("ECG"));
    // One day after the ECG visit, so this use comes first and is row 0.
    visitWithDevice(rana.Id, morning.addDays(-2), QStringLiteral("Removed"));  // no longer listed
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    QWidget* ticket = find("patientTicket-" + sent.Id);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->findChildren<PicAvatar*>().size(), 1);
    // The row is looked up afresh on each try, since the materials may arrive after it was first
    // shown and a kept pointer could be stale.
    EXPECT_TRUE(waitFor([&] {
        QWidget* row = find("patientTicket-" + sent.Id);
        return row && row->findChild<UsedLine*>() != nullptr;
    }));
    if (!cardOpen("devices")) tapKey("fold-devices");
    ASSERT_TRUE(cardOpen("devices"));
    ASSERT_TRUE(rowSays("patientDeviceUse-0", "Removed", false));
    // dev-Removed is not among the clinic's devices, so there is no picture to show, but the name
    // kept in the use still appears.
    EXPECT_TRUE(find("patientDeviceUse-0")->findChildren<PicAvatar*>().isEmpty());
    ASSERT_TRUE(rowSays("patientDeviceUse-1", "ECG", false));
    EXPECT_EQ(find("patientDeviceUse-1")->findChildren<PicAvatar*>().size(), 1);
    showCard("tickets");
    pictureAll("tickets-pictured");
}

TEST_F(PatientRowsTest, AReferralMovedAtAnotherDeskShowsItsStatusOnceThePullBringsIt) {
    signIn(withRoles);
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const MedAppt booked = referral(rana.Id, 0, QDateTime(QDate::currentDate(), QTime(9, 30)));
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    ASSERT_TRUE(rowSays("patientTicket-" + booked.Id, L::t("med.apS0")));
    // Arrived at the front desk: the pull stores it here and tells the screens.
    MedAppt arrived = *run(MedStore::getAppt(booked.Id));
    arrived.Status = 1;
    run(MedStore::saveAppt(arrived));
    // The test sends the notice itself after saving, so no sync has to run for the card to hear of
    // the change.
    SyncService::pulled()->send(PullCounts{0, 0, 0, 1, 0});
    EXPECT_TRUE(waitFor([&] { return rowSays("patientTicket-" + booked.Id, L::t("med.apS1")); }));
    // The old status must be gone, not merely joined by the new one.
    EXPECT_FALSE(rowSays("patientTicket-" + booked.Id, L::t("med.apS0")));
}

TEST_F(PatientRowsTest, AReferralMovedAtAnotherDeskShowsItsStatusOnceAnExplicitSyncEnds) {
    signIn(withRoles);
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    const MedAppt booked = referral(rana.Id, 0, QDateTime(QDate::currentDate(), QTime(9, 30)));
    run(SyncService::trySync());
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    ASSERT_TRUE(rowSays("patientTicket-" + booked.Id, L::t("med.apS0")));
    // Arrived at the front desk; the sync that another screen's save starts brings it here.
    ASSERT_TRUE(standIn.records().update("clinic-a", testing_support::Family::Appts, booked.Id,
                                         [](nlohmann::ordered_json& row) { row["Status"] = 1; }));
    run(SyncService::trySync());
    // No pull notice is sent by hand here, unlike the test above; the sync itself has to make the
    // open card read again.
    EXPECT_TRUE(waitFor([&] { return rowSays("patientTicket-" + booked.Id, L::t("med.apS1")); }));
}
