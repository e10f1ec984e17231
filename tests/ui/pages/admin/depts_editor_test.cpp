// The departments editor against the clinic server stand-in: adding, editing, deleting and the
// queue switch, each with its request and the essentials reloaded.
#include <QCheckBox>
#include <QComboBox>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/departments/depts_editor.h"

using testing_support::ClinicFault;


// Drives the departments page as a user would, then compares the recorded request, the session's
// essentials and the cards on screen. The tests sign in first, because the roles given there
// decide whether the kind picker and the queue switch exist, and then open the page through
// openEditor. Saves run asynchronously, so a test that expects success waits in settled before it
// reads the request log. A dialog has to be answered before the state behind it is checked.
class DeptsEditorTest : public AdminUiTest {
  protected:
    DeptsEditor* openEditor() {
        auto* page = open(new DeptsPage);
        return page->editor();
    }
    bool settled(DeptsEditor* e, int essentials) {
        // Both halves matter: an editor that has not started yet is also not busy, and the reload
        // can be counted while the editor is still finishing. Signing in and opening the page add
        // nothing to this count, so 1 means one reload after the change.
        return waitFor([&] { return !e->busy() && server.count("Med/Essentials") >= essentials; });
    }
    static OJson body(const testing_support::ClinicRequest& r) { return r.json(); }
};

TEST_F(DeptsEditorTest, AddingSendsANewIdWithTheTrimmedTextsAndTheListComesFromTheEssentials) {
    signIn(withRoles);
    DeptsEditor* e = openEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(find("deptCard-General clinic"), nullptr);
    EXPECT_EQ(find<KitText>("deptLine-General clinic")->text(), "Clinical · First floor · Dr. Sami Haddad · ECG");
    picture("depts");
    typeInto(nav->top(), "deptName", "  X-ray  ");
    typeInto(nav->top(), "deptPlace", " Basement ");
    QComboBox* kind = find<Picker>("deptKind")->combo();
    kind->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, so setCurrentIndex alone would not
    // raise it.
    emit kind->activated(1);  // as a user's choice arrives
    QCoreApplication::processEvents();
    EXPECT_EQ(e->kind(), 1);
    tapKey("deptAdd");
    ASSERT_TRUE(settled(e, 1));
    // An ASSERT, because the next line indexes the first request.
    ASSERT_EQ(sent("Med/DeptSave").size(), 1);
    const OJson sentDept = body(sent("Med/DeptSave")[0]);
    EXPECT_EQ(sentDept["Name"], "X-ray");
    EXPECT_EQ(sentDept["Place"], "Basement");
    EXPECT_EQ(sentDept["Kind"], 1);
    // A UUID without braces has 32 hex digits and 4 hyphens, 36 characters; with braces it would
    // be 38.
    EXPECT_EQ(QString::fromStdString(sentDept["Id"].get<std::string>()).size(), 36);
    ASSERT_NE(find("deptCard-X-ray"), nullptr);
    // The session starts with two departments, so the third can be there only if the new one was
    // taken in.
    EXPECT_EQ(AppSession::med().depts.size(), 3);
    EXPECT_TRUE(find<Field>("deptName")->text().isEmpty());  // back to adding
}

TEST_F(DeptsEditorTest, ABlankNameIsRefusedAndNothingIsSent) {
    signIn(withRoles);
    openEditor();
    typeInto(nav->top(), "deptName", "   ");
    tapKey("deptAdd");
    // The three spaces trim to nothing, so the check has to work on the trimmed name.
    EXPECT_EQ(answerAlert(), L::t("dept.needName"));
    EXPECT_TRUE(sent("Med/DeptSave").isEmpty());
}

TEST_F(DeptsEditorTest, EditingSendsTheSameIdAndWithoutRolesKeepsTheStoredKind) {
    signIn();  // no roles: neither the kind picker nor the queue switch
    DeptsEditor* e = openEditor();
    EXPECT_EQ(nav->top()->findChild<QWidget*>("deptKind"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("deptQueuePer"), nullptr);
    tapKey("deptEdit-Laboratory");
    ASSERT_TRUE(e->editing());
    EXPECT_EQ(find<Field>("deptName")->text(), "Laboratory");
    typeInto(nav->top(), "deptName", " Main lab ");
    picture("depts-editing");
    tapKey("deptSave");
    ASSERT_TRUE(settled(e, 1));
    const OJson sentDept = body(sent("Med/DeptSave")[0]);
    // The id stays "lab" although the name changes, which makes this an update and not a second
    // department.
    EXPECT_EQ(sentDept["Id"], "lab");
    EXPECT_EQ(sentDept["Name"], "Main lab");
    // The form has no kind picker here, so the value must be carried over from the stored
    // department.
    EXPECT_EQ(sentDept["Kind"], 1);
    EXPECT_FALSE(e->editing());
    EXPECT_NE(find("deptCard-Main lab"), nullptr);
}

TEST_F(DeptsEditorTest, DeletingNamesWhoIsLeftWithoutADepartmentAndAsksFirst) {
    signIn([](OJson& e) {
        // This doctor has an empty full name, so the confirmation has to fall back to the user
        // name "maya".
        e["doctors"].push_back({{"userName", "maya"}, {"fullName", ""}, {"deptId", "gen"}, {"deptIds", {"gen"}}});
    });
    DeptsEditor* e = openEditor();
    tapKey("deptDelete-General clinic");
    EXPECT_EQ(answerConfirm(false), L::f("dept.removeLinked", {"General clinic", "Dr. Sami Haddad، maya، ECG"}));
    // Gives a request sent by mistake time to arrive; without the pause the next check could pass
    // too early.
    QTest::qWait(50);
    EXPECT_TRUE(sent("Med/DeptDelete").isEmpty());
    tapKey("deptDelete-General clinic");
    answerConfirm(true);
    ASSERT_TRUE(settled(e, 1));
    EXPECT_EQ(sentFields(sent("Med/DeptDelete")[0]), QStringList{"id=gen"});
    EXPECT_EQ(AppSession::med().depts.size(), 1);
    // The data can change before the old card is gone, so its removal is waited for separately.
    EXPECT_TRUE(waitFor([&] { return !nav->top()->findChild<QWidget*>("deptCard-General clinic"); }));
}

TEST_F(DeptsEditorTest, TheQueueSwitchShowsTheNewStateOnlyAfterTheServerAccepted) {
    signIn(withRoles);
    DeptsEditor* e = openEditor();
    auto* box = find<QCheckBox>("deptQueuePer");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    ASSERT_TRUE(settled(e, 1));
    EXPECT_EQ(sentFields(sent("Med/DeptSettings")[0]), QStringList{"queuePerDept=1"});
    EXPECT_TRUE(AppSession::med().queuePerDept);
    // Looked up again by name, so the check holds even if the reload has rebuilt the switch.
    EXPECT_TRUE(find<QCheckBox>("deptQueuePer")->isChecked());

    server.inject("Med/DeptSettings", ClinicFault{ClinicFault::Kind::Refuse, "Busy, try later", true, 0, {}, 1});
    find<QCheckBox>("deptQueuePer")->click();
    EXPECT_EQ(answerAlert(), "Busy, try later");
    EXPECT_TRUE(AppSession::med().queuePerDept);
    // The click itself unchecks the box, so finding it checked shows that the refusal put the
    // accepted state back.
    EXPECT_TRUE(find<QCheckBox>("deptQueuePer")->isChecked());
}

TEST_F(DeptsEditorTest, WithoutAConnectionTheFormKeepsItsContent) {
    signIn(withRoles);
    DeptsEditor* e = openEditor();
    typeInto(nav->top(), "deptName", "Dental");
    server.inject("Med/DeptSave", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    tapKey("deptAdd");
    EXPECT_EQ(answerAlert(), "Kept on the server: a connection is needed.");
    EXPECT_FALSE(e->busy());
    EXPECT_EQ(find<Field>("deptName")->text(), "Dental");
    // A failed save must not reload the essentials, and the typed name is still there to be sent
    // again.
    EXPECT_EQ(server.count("Med/Essentials"), 0);
}
