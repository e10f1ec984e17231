// The quick referral flow from the pick page: a patient without a file is refused there, a filed one
// goes to the referral page whose saved ticket ends in the confirmation with Undo; the main page's
// quick action starts the referral and the payment for a given patient; in quick mode sending to a
// department opens the referral page.
#include <gtest/gtest.h>

#include "nuv_ui/controls/field.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "ui/pages/quick/refer_page.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/quick/quick_desk_fixture.h"
#include "ui/quick/quick_mode.h"
#include "ui/quick/quick_refer.h"

namespace {

// The helpers only start a coroutine and hand back its task. A QCoro task runs at once up to its
// first suspension, so the page or dialog can be looked for right after the call while the flow
// waits for a tap. Each test plays the user first and settles the task last.
class QuickReferTest : public QuickDeskTest {
  protected:
    // Wraps a task without a result in one that answers true, so that settling it gives a value
    // like the other flows.
    static QCoro::Task<bool> referred(QWidget* context) {
        QCoro::Task<> referring = quick_refer::quickRefer(context);
        co_await referring;
        co_return true;
    }
    // The name and the id are taken by value because the coroutine outlives the call. References
    // to the caller's temporaries would dangle after the first suspension.
    static QCoro::Task<bool> flow(QWidget* context, QString name, QString patientId) {
        QCoro::Task<bool> running =
            main_screens::run(QStringLiteral("quickFlow"), context,
                              {{QStringLiteral("flow"), name}, {QStringLiteral("patientId"), patientId}});
        co_return co_await running;
    }
};

}  // namespace

// One referral task stays open through both attempts: the refused name must leave the pick page on
// top, and the second search continues from that same page. The task finishes only after the
// ticket is sent.
TEST_F(QuickReferTest, ANameWithoutAFileIsRefusedAndAFiledPatientIsReferredWithUndo) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944"));
    QCoro::Task<bool> referring = referred(root);
    QuickPickPage* pick = topPage<QuickPickPage>();
    ASSERT_TRUE(pick);
    onTop<Field>(QStringLiteral("qkSearch"))->setText(QStringLiteral("Sara Ali"));
    press(onTop(QStringLiteral("qkAddGo")));
    QDialog* refused = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(messageOf(refused), L::t(QStringLiteral("tk.needCard")));
    refused->accept();
    // Closing the alert does not end the refused attempt at once. The test waits until the page
    // has stopped picking before it checks the stack and searches again.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !pick->picking(); }));
    EXPECT_EQ(nav_->top(), pick);

    onTop<Field>(QStringLiteral("qkSearch"))->setText(QStringLiteral("Rana"));
    press(onTop(QStringLiteral("qkPick-") + rana.Id));
    ASSERT_TRUE(topPage<ReferPage>());
    press(onTop(QStringLiteral("refDept-Laboratory")));
    // The page is drawn again after the tap: the button to press is the new one.
    QCoreApplication::processEvents();
    // Plain event processing does not carry out deferred deletes. Without this call the replaced
    // widgets would still be alive, and a search by object name could find the old button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    press(onTop(QStringLiteral("refSend")));
    ASSERT_TRUE(ui_test::settle(std::move(referring)));
    EXPECT_EQ(nav_->top(), root);
    ToastBar* bar = notice();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "Sent to Laboratory");
    const QList<MedAppt> made = apptsOf(QStringLiteral("Rana Haddad"));
    ASSERT_EQ(made.size(), 1);
    // The button key carries the department's name, while the ticket stores its id, so
    // "Laboratory" becomes "lab" here.
    EXPECT_EQ(made[0].DeptId, "lab");
    press(bar->findChild<QWidget*>(QStringLiteral("quickUndo")));
    // The undo is stored after the press returns, so the ticket is read again until its status is
    // 5.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(made[0].Id).Status == 5; }));
}

TEST_F(QuickReferTest, TheQuickActionReferAndPayStartForTheGivenPatient) {
    // This test starts its flows by name through the main screens, so the built-in ones are
    // provided before the first start.
    main_screens::provideBuiltIns();
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944"));
    QCoro::Task<bool> referring = flow(root, QStringLiteral("refer"), rana.Id);
    ReferPage* page = topPage<ReferPage>();
    ASSERT_TRUE(page);
    // Leaving the page without sending still ends the flow with true. The answer therefore does
    // not mean that a ticket was made, and the missing notice shows that nothing was sent.
    nav_->pop();
    EXPECT_EQ(ui_test::settle(std::move(referring)), std::optional<bool>(true));
    EXPECT_FALSE(notice());

    QCoro::Task<bool> paying = flow(root, QStringLiteral("pay"), rana.Id);
    QDialog* nothing = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(messageOf(nothing), "Rana Haddad owes nothing.");
    nothing->accept();
    EXPECT_EQ(ui_test::settle(std::move(paying)), std::optional<bool>(true));
}

TEST_F(QuickReferTest, InQuickModeSendingToADepartmentIsTheReferralPage) {
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944"));
    // The mode has to be on before the call, since the test expects the ordinary department entry
    // point to open the referral page.
    testing_support::run(QuickMode::set(true));
    QCoro::Task<std::optional<QList<MedAppt>>> sending = send_dept::sendToDepts(root, rana);
    ASSERT_TRUE(topPage<ReferPage>());
    press(onTop(QStringLiteral("refDept-Laboratory")));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    press(onTop(QStringLiteral("refSend")));
    const std::optional<std::optional<QList<MedAppt>>> sent = ui_test::settle(std::move(sending));
    // The mode is switched off before the remaining assertions, because a failing ASSERT leaves
    // the test and would skip this line.
    testing_support::run(QuickMode::set(false));
    // There are two layers to check: the outer optional is empty if the task did not finish, the
    // inner one if sending gave no list.
    ASSERT_TRUE(sent && *sent);
    ASSERT_EQ((*sent)->size(), 1);
    EXPECT_EQ((*sent)->first().DeptId, "lab");
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->title(), "Sent to Laboratory");
}
