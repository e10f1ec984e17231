// The users screen against the clinic server stand-in: the list and its filters, each user's
// actions with the fields they send, the runner's messages and the access page.
#include <QCheckBox>
#include <QRadioButton>

#include "nuv_ui/controls/chip_face.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/users/user_access_page.h"
#include "ui/pages/admin/users/user_record.h"
#include "ui/pages/admin/users/users_page.h"

using testing_support::ClinicFault;
using testing_support::run;
using user_record::Action;

namespace {

// Gives "" for a null pointer as well as for a widget of another type, since `qobject_cast`
// returns null for both. A missing chip then shows up as a wrong text in the comparison and does
// not stop the run.
QString chipText(QWidget* w) {
    auto* chip = qobject_cast<ChipFace*>(w);
    return chip ? chip->text() : QString();
}

}  // namespace

class UsersPageTest : public AdminUiTest {
  protected:
    UsersPage* openUsers() {
        auto* page = open(new UsersPage);
        // Waits for a list to be present, not for one with users in it, so a clinic without users
        // also counts as loaded.
        EXPECT_TRUE(waitFor([page] { return page->users() && !page->busy(); }));
        return page;
    }
    // Taps the user's card and the sheet's row of that key.
    void act(long long uid, const QString& rowKey) {
        tapKey(QStringLiteral("userRow-%1").arg(uid));
        QDialog* sheet = dialog(QStringLiteral("userSheet"));
        // `ASSERT_NE` leaves only this helper, not the test that called it. The row is then not
        // tapped, and the caller goes on to its own checks.
        ASSERT_NE(sheet, nullptr);
        tapIn(sheet, rowKey);
    }
};

TEST_F(UsersPageTest, ListsActiveUsersWithRoleFiltersAndDeletedOnesBehindTheToggle) {
    signIn();
    UsersPage* page = openUsers();
    // Five with the deleted user: deleted ones are asked for from the start, and the toggle only
    // decides whether they are shown.
    ASSERT_EQ(page->users()->size(), 5);
    EXPECT_EQ(sent("Med/Users").size(), 1);
    EXPECT_EQ(sentFields(sent("Med/Users").first()), QStringList{"deleted=1"});
    for (int uid : {1, 2, 3, 4}) EXPECT_NE(find(QStringLiteral("userRow-%1").arg(uid)), nullptr) << uid;
    EXPECT_EQ(nav->top()->findChild<QWidget*>("userRow-5"), nullptr);
    // Deleted users are in none of the counts, and a stopped user is counted under "Stopped" but
    // not under the role: 1 + 1 + 1 + 1 gives the 4 of "All".
    const std::pair<int, const char*> chips[] = {
        {0, "All 4"}, {1, "Doctors 1"}, {2, "Reception 1"}, {3, "Departments 1"}, {4, "Stopped 1"}};
    for (const auto& [filter, text] : chips)
        EXPECT_EQ(chipText(find(QStringLiteral("usersF-%1").arg(filter))), QString::fromLatin1(text))
            << filter;
    picture("users-list");

    tapKey("usersF-4");
    EXPECT_NE(find("userRow-4"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("userRow-2"), nullptr);
    tapKey("usersF-2");
    EXPECT_NE(find("userRow-2"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("userRow-4"), nullptr);  // stopped: not under reception

    tapKey("usersF-0");
    // Neither the filters nor the toggle ask the server again. That is why the total after the
    // restore is two: the first load and the reload.
    tapKey("usersDeleted");
    ASSERT_NE(find("userDeleted-5"), nullptr);
    picture("users-deleted");
    tapKey("userRestore-5");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserRestore").size() == 1 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserRestore").first()), QStringList{"uid=5"});
    EXPECT_EQ(sent("Med/Users").size(), 2);  // reloaded after the change
    EXPECT_NE(find("userRow-5"), nullptr);
}

TEST_F(UsersPageTest, AFilterWithNobodyShowsTheNoticeAndAnEmptyClinicHasNoChips) {
    // An empty list, which is an answer like any other and not a failure: the page shows its
    // notice and leaves the chips out.
    admin.setUsers(OJson::array());
    signIn();
    openUsers();
    EXPECT_NE(find("usersNoneHere"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("usersF-0"), nullptr);
}

TEST_F(UsersPageTest, TheSheetOffersEachUserTheActionsOfItsRoleAndState) {
    signIn(withRoles);
    const OJson users = testing_support::ClinicAdmin::sampleUsers();
    // The keys carry the uid, so a wrong user shows up as well as a wrong action. Their order is
    // compared too, since it is the order of the rows in the sheet.
    auto keysOf = [](const Js& u) {
        QStringList keys;
        for (const auto& a : user_record::actions(u, false)) keys << a.key;
        return keys;
    };
    // With roles reported.
    EXPECT_EQ(keysOf(Js(users[0])), QStringList{"userAccess-1"});  // the main doctor, with departments
    EXPECT_EQ(keysOf(Js(users[1])),
              (QStringList{"userAccess-2", "userEdit-2", "userPass-2", "userStop-2", "userDelete-2"}));
    EXPECT_EQ(keysOf(Js(users[3])),
              (QStringList{"userAccess-4", "userEdit-4", "userPass-4", "userStop-4", "userDelete-4"}));
    // Index 3 is the stop row in the lists above. For a stopped user it keeps the key
    // "userStop-4", but its label and its look change, as bringing a user back is not a dangerous
    // step.
    const auto stopRow = user_record::actions(Js(users[3]), false)[3];
    EXPECT_EQ(stopRow.label, "Reactivate");
    EXPECT_FALSE(stopRow.danger);
    EXPECT_TRUE(user_record::actions(Js(users[1]), false)[3].danger);  // "Stop"
    // For the main user the access row depends on being a doctor: with departments to choose there
    // is access to set, without them only the name is left to edit.
    OJson mainNotDoctor = users[0];
    mainNotDoctor["isDoctor"] = false;
    EXPECT_EQ(keysOf(Js(mainNotDoctor)), QStringList{"userEdit-1"});
    EXPECT_EQ(keysOf(Js(users[0])).size(), 1);

    // Without roles: a doctor edits his department instead of his name, and is never deleted.
    OJson e = standIn.reference().essentials();
    e["role"] = "";
    standIn.reference().setEssentials(e);
    run(SignIn::loadEssentials());
    OJson doctor = users[1];
    doctor["isDoctor"] = true;
    const auto rows = user_record::actions(Js(doctor), true);
    QStringList keys;
    for (const auto& a : rows) keys << a.key;
    EXPECT_EQ(keys, (QStringList{"userEdit-2", "userPicAct-2", "userPass-2", "userStop-2"}));
    // The key is the same "userEdit" as for other users, so the action behind it is checked as
    // well.
    EXPECT_EQ(rows[0].action, Action::editDept);

    UsersPage* page = openUsers();
    tapKey("userRow-2");
    QDialog* sheet = dialog("userSheet");
    ASSERT_NE(sheet, nullptr);
    for (const char* key : {"userEdit-2", "userPass-2", "userStop-2", "userDelete-2"})
        EXPECT_NE(sheet->findChild<QWidget*>(key), nullptr) << key;
    EXPECT_EQ(sheet->findChild<QWidget*>("userAccess-2"), nullptr);
    picture("users-sheet");
    tapIn(sheet, "userSheetCancel");
    EXPECT_FALSE(page->busy());
}

TEST_F(UsersPageTest, StopAndReactivateSendTheNewStateAndTheListReloads) {
    signIn();
    UsersPage* page = openUsers();
    act(2, "userStop-2");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserUpdate").size() == 1 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserUpdate")[0]), (QStringList{"uid=2", "active=0"}));
    // The second list must be there before the next tap. The row sends the opposite of the state
    // it knows, so with the old list the same tap would send `active=0` again.
    ASSERT_TRUE(waitFor([&] { return sent("Med/Users").size() == 2 && !page->busy(); }));
    EXPECT_FALSE(admin.user(2)["isActive"].get<bool>());
    act(2, "userStop-2");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserUpdate").size() == 2 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserUpdate")[1]), (QStringList{"uid=2", "active=1"}));
    EXPECT_FALSE(dialogOpen("alert"));  // no message in the reply: no alert
}

TEST_F(UsersPageTest, ANewNameIsSentWithActiveUnchangedAndTheSameNameSendsNothing) {
    signIn();
    UsersPage* page = openUsers();
    act(2, "userEdit-2");
    QDialog* asking = dialog("prompt");
    ASSERT_NE(asking, nullptr);
    // With the blanks around it removed, this is the name the user already has, so there is
    // nothing to change.
    typeInto(asking, "prompt-field", "  Rana Khalil  ");
    tapIn(asking, "prompt-ok");
    // A request that must not come cannot be waited for, so the test allows it some time and then
    // checks that none was sent.
    QTest::qWait(100);
    EXPECT_TRUE(sent("Med/UserUpdate").isEmpty());

    act(2, "userEdit-2");
    asking = dialog("prompt");
    ASSERT_NE(asking, nullptr);
    typeInto(asking, "prompt-field", "  Rana K.  ");
    tapIn(asking, "prompt-ok");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserUpdate").size() == 1 && !page->busy(); }));
    // `active=-1` stands for "leave the state as it is"; without it, a new name could stop or
    // reactivate the user. The name is trimmed at its ends, and the blank inside it stays.
    EXPECT_EQ(sentFields(sent("Med/UserUpdate")[0]),
              (QStringList{"uid=2", "active=-1", "displayName=Rana K."}));
}

TEST_F(UsersPageTest, ANewPasswordIsTypedHiddenTwiceAndAMismatchSendsNothing) {
    signIn();
    UsersPage* page = openUsers();
    act(3, "userPass-3");
    QDialog* asking = dialog("userPassDialog");
    ASSERT_NE(asking, nullptr);
    auto* first = asking->findChild<Field*>("userNewPass");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->line()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(asking->findChild<Field*>("userNewPass2")->line()->echoMode(), QLineEdit::Password);
    // The two entries differ in their last character only. The page compares them itself, so the
    // mismatch is told without a request.
    typeInto(asking, "userNewPass", "secret-1");
    typeInto(asking, "userNewPass2", "secret-2");
    tapIn(asking, "userPassOk");
    EXPECT_EQ(answerAlert(), L::t("reg.passMismatch"));
    EXPECT_TRUE(sent("Med/UserUpdate").isEmpty());

    act(3, "userPass-3");
    // Looked up again, because the action opened the dialog anew; the pointer from the first round
    // must not be used for it.
    asking = dialog("userPassDialog");
    ASSERT_NE(asking, nullptr);
    // The blank inside the password must arrive as it was typed: names are cleaned before sending,
    // but changing a password would lock the user out.
    typeInto(asking, "userNewPass", "secret 77");
    typeInto(asking, "userNewPass2", "secret 77");
    tapIn(asking, "userPassOk");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserUpdate").size() == 1 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserUpdate")[0]),
              (QStringList{"uid=3", "active=-1", "password=secret 77"}));
}

TEST_F(UsersPageTest, TheServersRefusalIsShownAndTheListIsNotReloaded) {
    signIn();
    UsersPage* page = openUsers();
    act(3, "userPass-3");
    QDialog* asking = dialog("userPassDialog");
    ASSERT_NE(asking, nullptr);
    // Both entries agree, so the page sends them, and it is the server that finds three characters
    // too few. Its own words must reach the user unchanged.
    typeInto(asking, "userNewPass", "abc");
    typeInto(asking, "userNewPass2", "abc");
    tapIn(asking, "userPassOk");
    EXPECT_EQ(answerAlert(), "Password: at least 6 characters");
    EXPECT_EQ(sent("Med/Users").size(), 1);

    // A refusal without a message reads "Error".
    server.inject("Med/UserUpdate", ClinicFault{ClinicFault::Kind::Refuse, {}, false, 0, {}, 1});
    // The fault above is limited to one request, so the same action can succeed in the next step.
    act(2, "userStop-2");
    EXPECT_EQ(answerAlert(), "Error");
    // A success with a message shows it before the reload.
    admin.setNoteOnOk("Rana will be asked for a new password");
    act(2, "userStop-2");
    EXPECT_EQ(answerAlert(), "Rana will be asked for a new password");
    ASSERT_TRUE(waitFor([&] { return sent("Med/Users").size() == 2 && !page->busy(); }));
    // No connection: the screen's own words.
    server.inject("Med/UserUpdate", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    // The last field of this fault is -1, which keeps the connection down until the faults are
    // cleared. The count of lists stays at 2 afterwards, as a change that did not arrive is no
    // reason to reload.
    act(2, "userStop-2");
    EXPECT_EQ(answerAlert(), L::t("med.needNet"));
    EXPECT_EQ(sent("Med/Users").size(), 2);
}

TEST_F(UsersPageTest, DeletingAsksFirstAndSendsTheUid) {
    signIn();
    UsersPage* page = openUsers();
    act(4, "userDelete-4");
    // The question must name the user, so that a tap on the wrong card is noticed before it does
    // harm.
    EXPECT_TRUE(answerConfirm(false).contains("Nour Saleh"));
    QTest::qWait(50);
    EXPECT_TRUE(sent("Med/UserDelete").isEmpty());
    act(4, "userDelete-4");
    answerConfirm(true);
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserDelete").size() == 1 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserDelete")[0]), QStringList{"uid=4"});
    // Waits for the card to go and not just for the request, since the list is loaded again after
    // it.
    ASSERT_TRUE(waitFor([&] { return page->users() && !find("userRow-4", nav->top()); }));
}

TEST_F(UsersPageTest, AddingASecretarySendsTheCleanedNameAndClosesTheFormWhenTheListGrows) {
    signIn();
    UsersPage* page = openUsers();
    tapKey("usersAddOpen");
    QDialog* form = dialog("usersAddSheet");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<Field*>("userPass")->line()->echoMode(), QLineEdit::Password);
    // Tapped while the form is still empty: the message has to come and the form has to stay, as
    // the next lines fill in the same one.
    tapIn(form, "userAdd");
    EXPECT_EQ(answerAlert(), L::t("users.fillAll"));
    typeInto(form, "userName", "  Lama Odeh ");
    // The login loses the blanks at its ends, and each run of blanks inside becomes one: "  lama
    // odeh " is sent as "lama odeh". The shown name is trimmed as well, while the password keeps
    // its blank.
    typeInto(form, "userLogin", "  lama   odeh ");
    typeInto(form, "userPass", "pw 12345");
    picture("users-add");
    tapIn(form, "userAdd");
    ASSERT_TRUE(waitFor([&] { return sent("Med/UserAdd").size() == 1 && !page->busy(); }));
    EXPECT_EQ(sentFields(sent("Med/UserAdd")[0]),
              (QStringList{"userName=lama odeh", "displayName=Lama Odeh", "password=pw 12345"}));
    ASSERT_TRUE(waitFor([] { return !dialogOpen("usersAddSheet"); }));
    // The five users from the start, the deleted one among them, and the new one.
    EXPECT_EQ(page->users()->size(), 6);

    // A refused add keeps the form open with what was typed.
    tapKey("usersAddOpen");
    form = dialog("usersAddSheet");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<Field*>("userName")->text().isEmpty());  // cleared by the success
    typeInto(form, "userName", "Rana again");
    // This login belongs to a user already in the list, so the form is in order for the page and
    // the refusal comes from the server.
    typeInto(form, "userLogin", "rana");
    typeInto(form, "userPass", "pw 12345");
    tapIn(form, "userAdd");
    EXPECT_EQ(answerAlert(), "This user name is taken");
    EXPECT_TRUE(dialogOpen("usersAddSheet"));
    EXPECT_EQ(form->findChild<Field*>("userLogin")->text(), "rana");
}

// What the form cannot send is told over the form, which keeps what was typed, and nothing is sent.
TEST_F(UsersPageTest, AFormThatBreaksARuleIsToldOverItselfAndSendsNothing) {
    signIn();
    openUsers();
    tapKey("usersAddOpen");
    QDialog* form = dialog("usersAddSheet");
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* name;
        const char* login;
        const char* password;
        const char* problem;
    };
    // The rows follow the order of the checks, each getting one step further. "sa" is refused as a
    // login while "sa ra" passes, so the last two rows reach the password. "pw" is too short; "
    // pw12345" has eight characters and is refused for the blank in front.
    const Case cases[] = {
        {"", "", "", "users.fillAll"},
        {"Sara Ali", "sa", "pw 12345", "reg.badUser"},
        {"Sara Ali", "sa ra", "pw", "reg.badPass"},
        {"Sara Ali", "sa ra", " pw12345", "reg.badPass"},
    };
    for (const Case& c : cases) {
        typeInto(form, "userName", c.name);
        typeInto(form, "userLogin", c.login);
        typeInto(form, "userPass", c.password);
        tapIn(form, "userAdd");
        // The alert is fetched before it is answered, because its parent can be checked only while
        // it is open.
        QDialog* told = dialog("alert");
        ASSERT_NE(told, nullptr) << c.problem;
        // Over the form, not behind it on the page's window.
        EXPECT_EQ(told->parentWidget(), form) << c.problem;
        if (QString(c.problem) == "reg.badPass") picture("users-add-short-password");
        EXPECT_EQ(answerAlert(), L::t(c.problem)) << c.login;
        EXPECT_TRUE(dialogOpen("usersAddSheet")) << c.login;
        EXPECT_EQ(form->findChild<Field*>("userLogin")->text(), c.login);
        EXPECT_EQ(form->findChild<Field*>("userPass")->text(), c.password);
    }
    EXPECT_TRUE(sent("Med/UserAdd").isEmpty());

    // Taps on the form's button while its message shows reach what lies over the button, as a
    // user's would: no second message opens behind the first.
    typeInto(form, "userName", "");
    // Counts only the visible ones, since a closed alert may still be among the top-level widgets
    // until it is deleted.
    auto openAlerts = [] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += w->objectName() == "alert" && w->isVisible() ? 1 : 0;
        return open;
    };
    auto tapAsAUser = [form] {
        auto* button = form->findChild<QWidget*>("userAdd");
        ASSERT_NE(button, nullptr);
        const QPoint at = button->mapTo(form, button->rect().center());
        // `childAt` gives the topmost child at the middle of the button, and that one gets the
        // click. A click sent straight to the button would pass by whatever covers it and so could
        // not show whether the form is blocked.
        QWidget* under = form->childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(form, at));
        QCoreApplication::processEvents();
    };
    // The first tap opens the message for the empty name, and the other three fall on the form
    // while it shows. The limit is checked after each tap, so a failure tells which one opened a
    // second alert.
    for (int tap = 0; tap < 4; ++tap) {
        tapAsAUser();
        EXPECT_LE(openAlerts(), 1) << tap;
    }
    EXPECT_TRUE(sent("Med/UserAdd").isEmpty());
}

TEST_F(UsersPageTest, TheLastSignInIsWrittenAsTheOtherTimesAreInItsOwnOrder) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // The "T" becomes a blank, and the seconds go, with or without a fraction. A time that has no
    // seconds stays as it is, and so does text that is not a time at all, so nothing the server
    // stored is lost from view.
    const Case cases[] = {
        {"2026-12-16T08:10:00", "2026-12-16 08:10"},
        {"2026-12-16T08:10:00.5", "2026-12-16 08:10"},
        {"2026-12-16 17:02", "2026-12-16 17:02"},
        {"yesterday", "yesterday"},
    };
    // Checked in Arabic because that is where the order can go wrong: in text that runs from right
    // to left, the date and the time could change places.
    testing_support::run(L::setLang("ar"));
    for (const Case& c : cases) {
        OJson user = testing_support::ClinicAdmin::sampleUsers()[1];
        user["lastLogin"] = c.stored;
        const QString meta = user_record::meta(Js(user));
        // U+2066 and U+2069 are the Unicode marks that open and close a left-to-right isolate.
        // They keep "2026-12-16 08:10" in its own order inside the sentence.
        const QString isolated = QChar(0x2066) + QString::fromLatin1(c.shown) + QChar(0x2069);
        EXPECT_TRUE(meta.contains(L::f("users.lastLogin", {isolated}))) << meta.toStdString();
    }
    testing_support::run(L::setLang("en"));
}

TEST_F(UsersPageTest, ADoctorsDepartmentIsChosenFromTheClinicsAndTheEssentialsReload) {
    signIn();  // no roles: a doctor's edit action picks his department
    admin.setUsers(OJson::array({OJson{{"uid", 1},
                                       {"userName", "sami"},
                                       {"displayName", "Dr. Sami Haddad"},
                                       {"isActive", true},
                                       {"isMain", false},
                                       {"isDoctor", true}}}));
    UsersPage* page = openUsers();
    act(1, "userEdit-1");
    QDialog* sheet = dialog("actionSheet");
    ASSERT_NE(sheet, nullptr);
    // The sheet lists "no department" as item 0 and the clinic's departments after it.
    tapIn(sheet, "sheet-item-1");  // "General clinic", the current one: nothing is sent
    QTest::qWait(100);
    EXPECT_TRUE(sent("Med/DoctorDept").isEmpty());
    act(1, "userEdit-1");
    sheet = dialog("actionSheet");
    ASSERT_NE(sheet, nullptr);
    tapIn(sheet, "sheet-item-0");  // no department
    ASSERT_TRUE(waitFor([&] { return sent("Med/DoctorDept").size() == 1 && !page->busy(); }));
    // An empty `deptId` is sent on purpose: it takes the department away, whereas leaving the
    // field out would not say so.
    EXPECT_EQ(sentFields(sent("Med/DoctorDept")[0]), (QStringList{"userName=sami", "deptId="}));
    // The sign-in does not count here, so the one request is the reload after the change. It
    // brings the new department into the session, which other screens read.
    ASSERT_TRUE(waitFor([&] { return server.count("Med/Essentials") == 1; }));
    EXPECT_TRUE(AppSession::med().doctorOf("sami")->deptId.isEmpty());
}

TEST_F(UsersPageTest, AFailedLoadShowsThePanelAndKeepsThePreviousListARefusedOneEmptiesIt) {
    signIn();
    UsersPage* page = openUsers();
    // The connection fails until the faults are cleared. A load that never got an answer says
    // nothing about the users, so the list already shown is kept.
    server.inject("Med/Users", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    tapKey("usersRefresh");
    ASSERT_TRUE(waitFor([&] { return page->error() && !page->busy(); }));
    EXPECT_EQ(*page->error(), L::t("med.needNet"));
    EXPECT_EQ(page->users()->size(), 5);
    EXPECT_NE(find("usersFailure"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("usersAddOpen"), nullptr);
    picture("users-failure");
    // The lasting fault has to go first, or it would still stand in the way of the refusal set up
    // next.
    server.clearFaults();
    server.inject("Med/Users", ClinicFault{ClinicFault::Kind::Refuse, "Not allowed", true, 0, {}, 1});
    tapKey("usersRefresh");
    // Waits for the new text and not just for an error: the one from the failed load is still set
    // and would end the wait at once.
    ASSERT_TRUE(waitFor([&] { return page->error() && *page->error() == "Not allowed" && !page->busy(); }));
    // A refusal is an answer: this user may not see the list, so the one loaded earlier is
    // emptied.
    EXPECT_TRUE(page->users()->isEmpty());
}

TEST_F(UsersPageTest, AUserWhoIsNotTheAdministratorIsToldSoAndNothingIsAsked) {
    signIn([](OJson& e) { e["admin"] = false; });
    AppSession::setSnapshot(Js(OJson{{"ok", true}, {"user", {{"name", "Omar"}, {"userName", "omar"}}}}));
    // Opened directly, because `openUsers()` waits for a list, and here none is ever asked for.
    open(new UsersPage);
    EXPECT_NE(find("adminClosed"), nullptr);
    QTest::qWait(100);
    EXPECT_TRUE(sent("Med/Users").isEmpty());
}

// Fixture for the page with one user's role, departments and rights. The page gets the user's
// record from the test and does not load it, so a test can start from any combination. The rights
// are a bit mask: 15 is the default of reception, 0 that of staff, and 16 stands for
// administration.
class UserAccessTest : public AdminUiTest {
  protected:
    UserAccessPage* openAccess(const OJson& user) { return open(new UserAccessPage(Js(user))); }
    // Rights that nobody has set by hand: `rightsCustom` is false and `rights` is -1. Read as a
    // mask, -1 has every bit set, administration included, so the page has to replace it with the
    // default of the role.
    OJson staffWithDefaults() {
        return OJson{{"uid", 7},         {"userName", "tech"}, {"displayName", "Lab Tech"},
                     {"isMain", false},  {"isDoctor", false},  {"role", "staff"},
                     {"depts", {"lab"}}, {"rights", -1},       {"rightsCustom", false}};
    }
    QString sentRights() { return sent("Med/UserAccess").last().field("rights").value_or("<none>"); }
};

TEST_F(UserAccessTest, StaffWithDefaultRightsIsSavedWithTheRolesBitsNotAsAnAdministrator) {
    signIn(withRoles);
    OJson tech = staffWithDefaults();
    admin.setUsers(OJson::array({tech}));
    UserAccessPage* page = openAccess(tech);
    // The default of the role takes the place of the stored -1. Saving the -1 as it stands would
    // make a member of staff an administrator.
    EXPECT_EQ(page->rights(), 0);
    EXPECT_FALSE(find<QCheckBox>("accManage")->isChecked());
    picture("access-staff");
    tapKey("accSave");
    EXPECT_EQ(answerAlert(), L::t("acc.saved"));
    ASSERT_EQ(sent("Med/UserAccess").size(), 1);
    EXPECT_EQ(sentFields(sent("Med/UserAccess")[0]),
              (QStringList{"userName=tech", "uid=7", "role=2", "depts=lab", "rights=0"}));
    // The access of a user can change what the session shows, so a save that went through loads
    // the essentials again.
    EXPECT_EQ(server.count("Med/Essentials"), 1);
    EXPECT_TRUE(waitFor([&] { return nav->top()->objectName() == "home"; }));
    ASSERT_TRUE(pushing);
    // The page closes with a result, and true tells the one who opened it that something was
    // saved. The pending task is moved out, as it can be run only once.
    EXPECT_TRUE(run(std::move(*pushing)).toBool());
}

TEST_F(UserAccessTest, TheMainUserSendsEverythingAndHasNoRightsCard) {
    signIn(withRoles);
    const OJson sami = testing_support::ClinicAdmin::sampleUsers()[0];
    openAccess(sami);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("accBook"), nullptr);
    EXPECT_EQ(nav->top()->findChild<QWidget*>("accReception"), nullptr);
    tapKey("accSave");
    answerAlert();
    ASSERT_EQ(sent("Med/UserAccess").size(), 1);
    // For the main user -1 is right: every bit is set. The rights card is left out because there
    // is nothing to choose.
    EXPECT_EQ(sentRights(), "-1");
    EXPECT_EQ(sent("Med/UserAccess")[0].field("depts"), "gen");
}

TEST_F(UserAccessTest, ChangingTheRoleMovesUnsetRightsToItsDefaultsAndKeepsAdministration) {
    signIn(withRoles);
    OJson rana = testing_support::ClinicAdmin::sampleUsers()[1];
    rana["rightsCustom"] = false;
    // 15 | 16 = 31: the default of reception with administration added. Changing to staff swaps
    // the lower part for 0 and keeps the 16, so 16 is left; changing back gives 15 | 16 = 31
    // again.
    rana["rights"] = 15 | 16;
    UserAccessPage* page = openAccess(rana);
    tapKey("accStaff");
    ASSERT_TRUE(waitFor([&] { return page->staff(); }));
    EXPECT_EQ(page->rights(), 16);
    // Staff without a department cannot be saved.
    tapKey("accSave");
    EXPECT_EQ(answerAlert(), L::t("acc.staffNeedsDept"));
    EXPECT_TRUE(sent("Med/UserAccess").isEmpty());
    tapKey("accReception");
    ASSERT_TRUE(waitFor([&] { return !page->staff(); }));
    EXPECT_EQ(page->rights(), 31);
    // A switch turned on and off again still marks the rights as set by hand.
    find<QCheckBox>("accStats")->click();
    // Statistics is the bit 8, so the value goes from 31 to 23 and back to 31. It equals the
    // default again, yet the rights now count as set by hand, and a later change of role must
    // leave them alone.
    find<QCheckBox>("accStats")->click();
    EXPECT_TRUE(page->custom());
    tapKey("accSave");
    answerAlert();
    EXPECT_EQ(sentRights(), "31");
    EXPECT_EQ(sent("Med/UserAccess")[0].field("role"), "1");
}

TEST_F(UserAccessTest, OnlyTheMainUserGivesAdministration) {
    // An administrator who is not the main user: the page opens for editing, but the switch for
    // administration is locked.
    signIn([](OJson& e) {
        e["role"] = "admin";
        e["isMain"] = false;
    });
    OJson rana = testing_support::ClinicAdmin::sampleUsers()[1];  // custom rights 5
    UserAccessPage* page = openAccess(rana);
    auto* manage = find<QCheckBox>("accManage");
    ASSERT_NE(manage, nullptr);
    EXPECT_FALSE(manage->isEnabled());
    find<QCheckBox>("accStats")->click();
    // 5 | 8 = 13: the switch adds its own bit and leaves the other rights of this user as they
    // were.
    EXPECT_EQ(page->rights(), 13);
    tapKey("accSave");
    answerAlert();
    EXPECT_EQ(sentRights(), "13");
}

TEST_F(UserAccessTest, ARefusedSaveLeavesThePageOpenWithItsChoices) {
    signIn(withRoles);
    server.inject("Med/UserAccess", ClinicFault{ClinicFault::Kind::Refuse, "Try later", true, 0, {}, 1});
    OJson rana = testing_support::ClinicAdmin::sampleUsers()[1];
    UserAccessPage* page = openAccess(rana);
    tapKey("accSave");
    EXPECT_EQ(answerAlert(), "Try later");
    EXPECT_EQ(nav->top(), page);
    // The page must be free again after the refusal, so that the same choices can be saved once
    // more. No essentials are loaded, since nothing has changed on the server.
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(server.count("Med/Essentials"), 0);
}
