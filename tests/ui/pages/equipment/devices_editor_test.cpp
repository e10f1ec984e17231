// The equipment editor against the clinic server stand-in: adding, editing and retiring, each with
// its request and the list drawn from the reloaded essentials.
#include <QComboBox>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "support/clinic_stats.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/equipment/devices_editor.h"
#include "ui/pages/equipment/devices_page.h"

using testing_support::ClinicFault;

// Each test signs in, with a lambda where the essentials must differ, opens the editor through its
// page and works the form by widget name. What was sent is read from the server's recorded
// requests, and what came back from AppSession or the redrawn cards.
class DevicesEditorTest : public AdminUiTest {
  protected:
    DevicesEditor* openEditor() { return open(new DevicesPage)->editor(); }
    // Waits until the editor is idle and the essentials were asked for at least `essentials`
    // times. The count runs on through a test, so a second save has to wait for 2.
    bool settled(DevicesEditor* e, int essentials) {
        return waitFor([&] { return !e->busy() && server.count("Med/Essentials") >= essentials; });
    }
    // An ASSERT leaves only this helper and not the calling test, which goes on after a missing
    // picker.
    static void choose(Picker* p, int index) {
        ASSERT_NE(p, nullptr);
        p->combo()->setCurrentIndex(index);
        // setCurrentIndex does not emit `activated`, so without this line the editor would not
        // hear of a choice made by a user.
        emit p->combo()->activated(index);  // as a user's choice arrives
        QCoreApplication::processEvents();
    }
    OJson lastSaved() { return sent("Med/DeviceSave").last().json(); }
    testing_support::ClinicStats tools{standIn.server(), standIn.reference()};
};

TEST_F(DevicesEditorTest, AddingSendsANewIdWithTheTrimmedTextsAndTheListComesFromTheEssentials) {
    signIn();
    DevicesEditor* e = openEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(find<KitText>("devLine-ECG")->text(), "ECG · General clinic · CardioMax · 2");
    picture("devices");
    typeInto(nav->top(), "devName", "  Echo room A  ");
    typeInto(nav->top(), "devModel", " Vivid E95 ");
    // Index 2 is echo among the kinds and lab among the departments, as the sent fields show
    // below.
    choose(find<Picker>("devKind"), 2);
    choose(find<Picker>("devDept"), 2);
    tapKey("devAdd");
    ASSERT_TRUE(settled(e, 1));
    ASSERT_EQ(sent("Med/DeviceSave").size(), 1);
    const OJson d = lastSaved();
    EXPECT_EQ(d["Name"], "Echo room A");
    EXPECT_EQ(d["Kind"], "echo");
    EXPECT_EQ(d["Model"], "Vivid E95");
    EXPECT_EQ(d["Room"], "");
    EXPECT_EQ(d["DeptId"], "lab");
    // The new id cannot be known beforehand, so only its length is checked.
    EXPECT_EQ(QString::fromStdString(d["Id"].get<std::string>()).size(), 36);
    ASSERT_NE(find("devCard-Echo room A"), nullptr);
    EXPECT_EQ(AppSession::med().devices.size(), 2);
    EXPECT_TRUE(find<Field>("devName")->text().isEmpty());
    EXPECT_FALSE(e->editing());
}

TEST_F(DevicesEditorTest, ABlankNameIsRefusedAndNothingIsSent) {
    signIn();
    openEditor();
    // Trimming leaves nothing of these spaces, so the name counts as blank.
    typeInto(nav->top(), "devName", "   ");
    tapKey("devAdd");
    EXPECT_EQ(answerAlert(), L::t("dev.needName"));
    EXPECT_TRUE(sent("Med/DeviceSave").isEmpty());
}

TEST_F(DevicesEditorTest, EditingSendsTheSameIdAndAnUnknownDepartmentIsSentAsNone) {
    // The device now points at a department that is not in the list. Its line leaves the
    // department out, where the first test reads "General clinic" between kind and model.
    signIn([](OJson& e) { e["devices"][0]["deptId"] = "gone"; });
    DevicesEditor* e = openEditor();
    EXPECT_EQ(find<KitText>("devLine-ECG")->text(), "ECG · CardioMax · 2");
    tapKey("devEdit-ECG");
    ASSERT_TRUE(e->editing());
    EXPECT_EQ(find<Field>("devName")->text(), "ECG");
    // Position 0 of the departments means none. Saving the form as it stands sends an empty DeptId
    // and not "gone".
    EXPECT_EQ(find<Picker>("devDept")->shown(), 0);
    // Position 7 is ecg, the kind the device already has; it goes out unchanged with the save.
    EXPECT_EQ(find<Picker>("devKind")->shown(), 7);
    typeInto(nav->top(), "devRoom", " 3 ");
    picture("devices-editing");
    tapKey("devSave");
    ASSERT_TRUE(settled(e, 1));
    const OJson d = lastSaved();
    EXPECT_EQ(d["Id"], "d1");
    EXPECT_EQ(d["Room"], "3");
    EXPECT_EQ(d["Kind"], "ecg");
    EXPECT_EQ(d["DeptId"], "");
    EXPECT_FALSE(e->editing());
    EXPECT_EQ(AppSession::med().devices.size(), 1);
    EXPECT_EQ(AppSession::med().devices[0].room, "3");
}

TEST_F(DevicesEditorTest, AKindTheProgramDoesNotKnowIsKeptWhenTheDeviceIsSaved) {
    // No text exists for this kind, so the line and the picker show the key "dev.kind.dexa"
    // itself.
    signIn([](OJson& e) { e["devices"][0]["kind"] = "dexa"; });
    DevicesEditor* e = openEditor();
    EXPECT_EQ(find<KitText>("devLine-ECG")->text(), "dev.kind.dexa · General clinic · CardioMax · 2");
    tapKey("devEdit-ECG");
    // The picker offers the unknown kind as an entry of its own, at 10. Without one, saving would
    // have to replace "dexa" by a known kind.
    EXPECT_EQ(find<Picker>("devKind")->shown(), 10);
    EXPECT_EQ(find<Picker>("devKind")->combo()->currentText(), "dev.kind.dexa");
    tapKey("devSave");
    ASSERT_TRUE(settled(e, 1));
    EXPECT_EQ(lastSaved()["Kind"], "dexa");
    // A kind chosen from the list replaces it.
    tapKey("devEdit-ECG");
    choose(find<Picker>("devKind"), 4);
    tapKey("devSave");
    // The first save already brought one reload, so waiting for 1 would be met too early and could
    // read the older request.
    ASSERT_TRUE(settled(e, 2));
    EXPECT_EQ(lastSaved()["Kind"], "us");
}

TEST_F(DevicesEditorTest, WithoutDepartmentsThereIsNoDepartmentChoiceAndNoneIsSent) {
    signIn([](OJson& e) { e["depts"] = OJson::array(); });
    DevicesEditor* e = openEditor();
    EXPECT_EQ(nav->top()->findChild<QWidget*>("devDept"), nullptr);
    typeInto(nav->top(), "devName", "Laser");
    tapKey("devAdd");
    ASSERT_TRUE(settled(e, 1));
    EXPECT_EQ(lastSaved()["DeptId"], "");
}

TEST_F(DevicesEditorTest, RetiringAsksFirstAndKeepsAnotherDevicesEditInTheForm) {
    // A second device is needed so that one can be edited while the other is retired.
    signIn([](OJson& e) {
        e["devices"].push_back(
            {{"id", "d2"}, {"name", "Scope"}, {"kind", "endo"}, {"model", ""}, {"room", ""}, {"deptId", ""}});
    });
    DevicesEditor* e = openEditor();
    tapKey("devEdit-Scope");
    tapKey("devRetire-ECG");
    EXPECT_EQ(answerConfirm(false), L::f("dev.removeAsk", {"ECG"}));
    // Gives a request sent by mistake time to arrive; checking at once could pass too early.
    QTest::qWait(50);
    EXPECT_TRUE(sent("Med/DeviceDelete").isEmpty());
    tapKey("devRetire-ECG");
    answerConfirm(true);
    ASSERT_TRUE(settled(e, 1));
    EXPECT_EQ(sentFields(sent("Med/DeviceDelete")[0]), QStringList{"id=d1"});
    EXPECT_EQ(AppSession::med().devices.size(), 1);
    // Retiring d1 reloads the essentials and redraws the list, but the form must still hold the
    // edit of d2.
    ASSERT_TRUE(e->editing());
    EXPECT_EQ(e->editing()->id, "d2");
    EXPECT_EQ(find<Field>("devName")->text(), "Scope");
    // The old card may go a little after the reload, so its absence is waited for.
    EXPECT_TRUE(waitFor([&] { return !nav->top()->findChild<QWidget*>("devCard-ECG"); }));
}

TEST_F(DevicesEditorTest, ARefusalOrALostConnectionIsToldAndTheFormStays) {
    signIn();
    DevicesEditor* e = openEditor();
    typeInto(nav->top(), "devName", "MRI 1");
    server.inject("Med/DeviceSave", ClinicFault{ClinicFault::Kind::Refuse, "Not allowed", true, 0, {}, 1});
    tapKey("devAdd");
    EXPECT_EQ(answerAlert(), "Not allowed");
    // The name is not typed again: the second tap sends what the refused attempt left in the form.
    server.inject("Med/DeviceSave", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    tapKey("devAdd");
    EXPECT_EQ(answerAlert(), "Kept on the server: a connection is needed.");
    EXPECT_FALSE(e->busy());
    EXPECT_EQ(find<Field>("devName")->text(), "MRI 1");
    // Neither attempt saved anything, so no reload may follow.
    EXPECT_EQ(server.count("Med/Essentials"), 0);
}
