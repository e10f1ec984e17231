// The quick flows: a walk-in's appointment and confirmation, the one-target clinic, the clinic with
// no target, Undo only while booked or waiting, and booking through the main page's action.
#include <gtest/gtest.h>

#include "core/text/format.h"
#include "nuv_ui/controls/field.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "ui/quick/quick_desk_fixture.h"
#include "ui/quick/quick_flows.h"
#include "ui/quick/undo_appt.h"

namespace {

// Each test keeps the running flow in a local while it drives the pages and dialogs the flow
// opens, then settles it for the result. Of the two nested optionals, the inner one is the flow's
// own answer, empty when the user leaves without an appointment.
class QuickFlowsTest : public QuickDeskTest {
  protected:
    // Only the clinic's doctor sami, no service department.
    static void onlySami() {
        // A copy is edited, so the session sees the shorter list only once setMed hands it back.
        MedEssentials med = AppSession::med();
        // remove_if merely moves the kept departments to the front; erase then cuts off the
        // leftover tail. With the kind 1 entries gone, one target is left and the walk-in flow has
        // nothing to ask.
        med.depts.erase(std::remove_if(med.depts.begin(), med.depts.end(),
                                       [](const MedDeptItem& d) { return d.kind == 1; }),
                        med.depts.end());
        AppSession::setMed(med);
    }
    // The ASSERT leaves this helper alone, not the calling test: a missing notice is recorded as a
    // failure and the test runs on to its next check.
    void tapUndo() {
        ToastBar* bar = notice();
        ASSERT_TRUE(bar);
        press(bar->findChild<QWidget*>(QStringLiteral("quickUndo")));
    }
};

}  // namespace

// Patient and target are both settled here, so the flow runs to its end without a page or sheet to
// answer.
TEST_F(QuickFlowsTest, AWalkInToTheOnlyDoctorAsksNothingAndWaitsFromNow) {
    onlySami();
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0944"));
    auto admitting = quick_flows::quickWalkIn(root, rana);
    const std::optional<std::optional<quick_flows::WalkInDone>> done = ui_test::settle(std::move(admitting));
    ASSERT_TRUE(done && *done);
    const MedAppt a = stored((*done)->appt.Id);
    EXPECT_EQ(a.Status, 1);
    // The start is the held clock's minute, not a slot: slots of 20 minutes from 09:00 fall on
    // 10:20 and 10:40, and 10:35 is kept as it is.
    EXPECT_EQ(a.StartAt, todayAt(10, 35));
    EXPECT_EQ(a.ArrivedAt, a.StartAt);
    EXPECT_EQ(a.Kind, "exam");
    EXPECT_EQ(a.DoctorUser, "sami");
    EXPECT_EQ(a.PatientId, rana.Id);
    EXPECT_EQ(a.Phone, "0944");
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->title(), L::f("qk.inQueueDone", {QStringLiteral("Rana Haddad")}));
    // A provisional number shows like the server's, without its "~".
    ASSERT_FALSE(a.queueText().isEmpty());
    EXPECT_EQ(notice()->text(), QStringLiteral("Dr. Sami Haddad · #") + QString(a.queueText()).remove(u'~'));
    EXPECT_FALSE(notice()->text().contains(u'~'));
    EXPECT_TRUE(servedWithStatus(a.Id, 1));
}

TEST_F(QuickFlowsTest, AWalkInByNameToADepartmentIsAProcedureWithNoDoctor) {
    // Without a patient the flow stops at the pick page. The task has to stay alive through both
    // attempts below, because the same run continues after a dismissed sheet.
    auto admitting = quick_flows::quickWalkIn(root);
    QuickPickPage* pick = topPage<QuickPickPage>();
    ASSERT_TRUE(pick);
    onTop<Field>(QStringLiteral("qkSearch"))->setText(QStringLiteral("Sara Ali"));
    press(onTop(QStringLiteral("qkAddGo")));
    QDialog* sheet = dialog(QStringLiteral("targetSheet"));
    ASSERT_TRUE(sheet);
    // Nobody's usual doctor: no card outlined.
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("target-0"))->property("usual").toBool());
    // Dismissed: the pick page stays for another choice.
    sheet->reject();
    // The flow takes in the rejection through the event loop, so the test waits for picking to end
    // before it presses again.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !pick->picking(); }));
    EXPECT_EQ(nav_->top(), pick);
    press(onTop(QStringLiteral("qkAddGo")));
    sheet = dialog(QStringLiteral("targetSheet"));
    ASSERT_TRUE(sheet);
    // The second card is the laboratory. The kind follows the target: "procedure" for this
    // department, "exam" for the doctor in the test above.
    answer(sheet, QStringLiteral("target-1"));
    const std::optional<std::optional<quick_flows::WalkInDone>> done = ui_test::settle(std::move(admitting));
    ASSERT_TRUE(done && *done);
    const MedAppt a = stored((*done)->appt.Id);
    EXPECT_EQ(a.Kind, "procedure");
    EXPECT_EQ(a.DeptId, "lab");
    EXPECT_EQ(a.DoctorUser, "");
    EXPECT_EQ(a.DoctorName, "");
    // A typed name is stored as text on the appointment, with no patient linked to it.
    EXPECT_FALSE(a.PatientId);
    EXPECT_EQ(a.PatientName, "Sara Ali");
    EXPECT_TRUE(notice()->text().startsWith(QStringLiteral("Laboratory")));
    EXPECT_EQ(nav_->top(), root);
}

// The doctors, the departments and the flag that makes the session's own doctor a target are all
// emptied, so that no choice is left to offer.
TEST_F(QuickFlowsTest, AClinicWithNoTargetRefusesTheWalkInAndKeepsThePickPage) {
    MedEssentials med = AppSession::med();
    med.doctors.clear();
    med.depts.clear();
    med.doctor.isDoctor = false;
    AppSession::setMed(med);
    auto admitting = quick_flows::quickWalkIn(root);
    QuickPickPage* pick = topPage<QuickPickPage>();
    onTop<Field>(QStringLiteral("qkSearch"))->setText(QStringLiteral("Sara Ali"));
    press(onTop(QStringLiteral("qkAddGo")));
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), L::t("med.apWalkIn"));
    EXPECT_EQ(messageOf(alert), L::t("qk.noDoctors"));
    answer(alert, QStringLiteral("alert-ok"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !pick->picking(); }));
    EXPECT_EQ(nav_->top(), pick);
    EXPECT_TRUE(apptsOf(QStringLiteral("Sara Ali")).isEmpty());
    // The refusal does not end the flow, which still waits on the pick page. Closing that page
    // lets it finish, with an empty answer and no notice.
    nav_->pop();
    const std::optional<std::optional<quick_flows::WalkInDone>> done = ui_test::settle(std::move(admitting));
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_FALSE(notice());
}

TEST_F(QuickFlowsTest, UndoCancelsOnlyWhileBookedOrWaitingAndASecondUndoDoesNothing) {
    onlySami();
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    // The counter is compared with its value before the booking, so the later checks prove that
    // booking and undo together raise it exactly once.
    const int raised = quick_flows::quickChanged().value();
    auto admitting = quick_flows::quickWalkIn(root, rana);
    const std::optional<std::optional<quick_flows::WalkInDone>> done = ui_test::settle(std::move(admitting));
    ASSERT_TRUE(done && *done);
    const QString id = (*done)->appt.Id;
    tapUndo();
    // The click only starts the undo; the stored status and then the counter change later, hence
    // the two waits.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(id).Status == 5; }));
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return quick_flows::quickChanged().value() == raised + 1; }));
    EXPECT_TRUE(servedWithStatus(id, 5));
    // The mark is taken after a sync, so the write of the first undo is not counted against the
    // second one.
    const qint64 mark = apptWritesAfterSync();
    testing_support::run(quick_flows::undoAppt(id));
    EXPECT_EQ(apptWritesSince(mark), 0);
    EXPECT_EQ(quick_flows::quickChanged().value(), raised + 1);
    // Called in meanwhile: too late to take back.
    const MedAppt called = addAppt(rana, 2, todayAt(10, 35), todayAt(10, 30), QStringLiteral("sami"));
    // Undo looks at the status at the time of the call: 2 is past waiting, so the row keeps it and
    // the counter stays still.
    testing_support::run(quick_flows::undoAppt(called.Id));
    EXPECT_EQ(stored(called.Id).Status, 2);
    EXPECT_EQ(quick_flows::quickChanged().value(), raised + 1);
}

TEST_F(QuickFlowsTest, TheMainPagesActionBooksAPatientAndTheConfirmationOffersUndo) {
    // The built-in screens are provided first because the action is then asked for by its name.
    main_screens::provideBuiltIns();
    const MedPatient rana = addPatient(QStringLiteral("Rana Haddad"));
    auto running = main_screens::run(
        QStringLiteral("quickFlow"), root,
        {{QStringLiteral("flow"), QStringLiteral("book")}, {QStringLiteral("patientId"), rana.Id}});
    QuickBookPage* page = topPage<QuickBookPage>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(testing_support::waitUntil([page] { return page->loaded(); }));
    // The key joins the day and the time of the slot. Tomorrow is used because 09:00 today is
    // already past at 10:35, and the fixture closes only the day after tomorrow.
    press(onTop(QStringLiteral("qkSlot-") + format::ymd(QDate::currentDate().addDays(1)) +
                QStringLiteral("-09:00")));
    const std::optional<bool> ran = ui_test::settle(std::move(running));
    ASSERT_TRUE(ran && *ran);
    const QList<MedAppt> made = apptsOf(QStringLiteral("Rana Haddad"));
    ASSERT_EQ(made.size(), 1);
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->title(), L::t("qk.booked"));
    EXPECT_EQ(notice()->text(), quick_flows::_bookedDetail(made[0]));
    EXPECT_TRUE(notice()->text().endsWith(QStringLiteral("Dr. Sami Haddad")));
    tapUndo();
    // made holds copies from before the undo, so the row is read again by its id.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stored(made[0].Id).Status == 5; }));

    // A walk-in without a patient opens the pick page; an unknown flow or patient runs nothing.
    auto walking = main_screens::run(QStringLiteral("quickFlow"), root,
                                     {{QStringLiteral("flow"), QStringLiteral("walkIn")}});
    ASSERT_TRUE(topPage<QuickPickPage>());
    nav_->pop();
    // The result tells whether a flow was run, not whether it booked: leaving the pick page still
    // gives true, while the unknown flow and the unknown patient below give false.
    EXPECT_EQ(ui_test::settle(std::move(walking)), std::optional<bool>(true));
    EXPECT_EQ(ui_test::settle(main_screens::run(QStringLiteral("quickFlow"), root,
                                                {{QStringLiteral("flow"), QStringLiteral("dance")}})),
              std::optional<bool>(false));
    EXPECT_EQ(ui_test::settle(main_screens::run(QStringLiteral("quickFlow"), root,
                                                {{QStringLiteral("flow"), QStringLiteral("book")},
                                                 {QStringLiteral("patientId"), QStringLiteral("nobody")}})),
              std::optional<bool>(false));
}
