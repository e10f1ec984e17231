// Sending a patient to departments: the sheet, the tickets it makes, the doctor and result receiver
// they get, and what reaches the server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <memory>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "ui/pages/appointments/book_fixture.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/parts/toast_bar.h"

namespace {

using Sent = std::optional<QList<MedAppt>>;

// Drives the sheet that sends one patient to several departments and checks the ticket made for
// each. A test starts sendToDepts without waiting, ticks departments, presses send or cancel,
// answers a doctor question if one follows, and then runs the task to its end for the list of
// tickets. Who is sending matters: a doctor receives the service results himself, while a
// receptionist is asked for the receiver. The session therefore has to be set, through SetUp and
// asReceptionist, before the sheet opens.
class SendDeptTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        MedEssentials med = AppSession::med();
        // The last number, 1, makes X-ray a service, whose tickets are procedures with a result
        // receiver; the other three are clinics.
        med.depts = {MedDeptItem{"x1", "X-ray", "Floor 2", 1}, MedDeptItem{"c1", "Dental", "", 0},
                     MedDeptItem{"c2", "Eyes", "", 0}, MedDeptItem{"c3", "Skin", "", 0}};
        // Each clinic is a different case: Dental has one doctor, Eyes has two and Skin has none.
        // Omar, the signed-in user, is one of the two in Eyes.
        med.doctors = {MedDoctorItem("sami", "Dr Sami", "", {}, 2, "c1"),
                       MedDoctorItem("huda", "Dr Huda", "", {}, 2, "c2"),
                       MedDoctorItem("omar", "Dr Omar", "", {}, 2, "c2")};
        AppSession::setMed(med);
        patient = addPatient(QStringLiteral("Rana"), QStringLiteral("0790000000"));
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        host->show();
    }
    void TearDown() override {
        host.reset();
        BookTest::TearDown();
    }
    // Call it before sendToDepts. It changes both the doctor flag and the access, and leaves the
    // user name as omar, who stays on the doctor list.
    static void asReceptionist() {
        MedEssentials med = AppSession::med();
        med.doctor.isDoctor = false;
        med.access = QStringLiteral("personal");
        AppSession::setMed(med);
    }
    static void tick(QDialog* sheet, const QString& dept) {
        // The boxes are named after the department's name, not its id: sendDept-X-ray rather than
        // sendDept-x1.
        auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("sendDept-") + dept);
        ASSERT_TRUE(box) << dept.toStdString();
        box->setChecked(true);
        // Lets the sheet handle events the tick has queued before a test looks at its button or
        // receiver picker.
        QCoreApplication::processEvents();
    }
    static QWidget* receiverPicker(QDialog* sheet) {
        // The picker is part of the sheet even while it is hidden, so tests ask whether it is
        // visible, not whether it exists.
        return sheet->findChild<QWidget*>(QStringLiteral("sendFor"));
    }
    QString toastText() const {
        auto* bar = host->findChild<ToastBar*>(QStringLiteral("toast"));
        // An empty text stands for a toast bar that was not created, so a comparison fails plainly
        // instead of following a null pointer.
        return bar ? bar->text() : QString();
    }

    MedPatient patient;
    std::unique_ptr<QWidget> host;
};

TEST_F(SendDeptTest, TwoDepartmentsGetTwoWaitingTicketsOfOneTimeWithTheNoteTrimmed) {
    asReceptionist();
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    tick(sheet, QStringLiteral("X-ray"));
    tick(sheet, QStringLiteral("Dental"));
    sheet->findChild<Field*>(QStringLiteral("sendNote"))->setText(QStringLiteral(" chest X-ray "));
    answer(sheet, QStringLiteral("sendGo"));
    const Sent sent = testing_support::run(std::move(sending));

    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2);
    const MedAppt& xray = (*sent)[0];
    const MedAppt& dental = (*sent)[1];
    EXPECT_EQ(xray.DeptId, "x1");
    EXPECT_EQ(dental.DeptId, "c1");
    EXPECT_EQ(xray.Kind, "procedure");
    EXPECT_EQ(dental.Kind, "exam");
    EXPECT_EQ(dental.DoctorUser, "sami");  // the department's only doctor
    EXPECT_TRUE(xray.DoctorUser.isEmpty());
    // Both tickets carry the same start time, so the queue number is what tells them apart in
    // line.
    EXPECT_NE(xray.LocalQueueNo, dental.LocalQueueNo);
    for (const MedAppt& t : *sent) {
        EXPECT_EQ(t.Status, 1);
        EXPECT_EQ(t.Notes, "chest X-ray");
        // Compared with the first ticket rather than the clock: one time is taken for the whole
        // sending.
        EXPECT_EQ(t.StartAt, xray.StartAt);
        EXPECT_EQ(t.ArrivedAt, xray.StartAt);
        EXPECT_EQ(t.PatientId, patient.Id);
        EXPECT_EQ(t.Phone, patient.Phone);
        EXPECT_TRUE(servedWithStatus(t.Id, 1)) << t.DeptId.toStdString();
    }
    // The wait in the loop has already seen this ticket on the server, so the optional holds a row
    // when it is read here.
    EXPECT_EQ(served(xray.Id)->value("Notes", ""), "chest X-ray");
    EXPECT_EQ(toastText(), "Sent to 2 departments.");
}

TEST_F(SendDeptTest, TheSentToastSpeaksEachLanguage) {
    struct Case {
        QString lang;
        int count;
        QString text;
    };
    // Arabic needs three cases where English and French need two: one and two are written as
    // words, and only from three on does the number appear in the text.
    for (const Case& c : {Case{"en", 1, "Sent to 1 department."}, Case{"en", 2, "Sent to 2 departments."},
                          Case{"fr", 1, "Envoyé à 1 service."}, Case{"fr", 2, "Envoyé à 2 services."},
                          Case{"ar", 1, "أُرسل إلى قسم واحد."}, Case{"ar", 2, "أُرسل إلى قسمين."},
                          Case{"ar", 3, "أُرسل إلى 3 أقسام."}}) {
        testing_support::run(L::setLang(c.lang));
        EXPECT_EQ(L::n(QStringLiteral("tk.sent"), c.count), c.text) << c.lang.toStdString() << " " << c.count;
    }
}

TEST_F(SendDeptTest, SendStaysDisabledUntilADepartmentIsTickedAndCancelWritesNothing) {
    const qint64 mark = apptWritesAfterSync();
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    auto* go = sheet->findChild<Btn*>(QStringLiteral("sendGo"));
    ASSERT_TRUE(go);
    EXPECT_FALSE(go->isEnabled());
    tick(sheet, QStringLiteral("Eyes"));
    EXPECT_TRUE(go->isEnabled());
    answer(sheet, QStringLiteral("sendCancel"));
    // A cancelled sheet gives no list at all, which is not the same as an empty list of tickets.
    EXPECT_FALSE(testing_support::run(std::move(sending)));
    EXPECT_EQ(apptWritesSince(mark), 0);
}

TEST_F(SendDeptTest, WithoutDepartmentsTheAlertSaysWhoAddsThem) {
    for (const bool admin : {true, false}) {
        MedEssentials med = AppSession::med();
        // The departments must be gone before the call, which then shows an alert in place of the
        // sheet. Only the admin flag differs between the two rounds, so it alone selects the text.
        med.depts.clear();
        med.admin = admin;
        AppSession::setMed(med);
        QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
        QDialog* alert = dialog(QStringLiteral("alert"));
        ASSERT_TRUE(alert);
        auto* message = alert->findChild<MoreText*>(QStringLiteral("dialog-message"));
        ASSERT_TRUE(message);
        // The message widget wraps its words in an inner text, so the wording is read from that
        // child.
        auto* text = message->findChild<KitText*>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(),
                  L::t(admin ? QStringLiteral("tk.noDeptsAdmin") : QStringLiteral("tk.noDepts")));
        EXPECT_EQ(alert->windowTitle(), "Send to a department");
        answer(alert, QStringLiteral("alert-ok"));
        EXPECT_FALSE(testing_support::run(std::move(sending)));
    }
}

TEST_F(SendDeptTest, ADoctorSendingToHisOwnDepartmentGetsTheTicketAndEveryServiceResult) {
    // omar is a doctor with medical access and works in "Eyes" beside huda.
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    tick(sheet, QStringLiteral("X-ray"));
    EXPECT_FALSE(receiverPicker(sheet)->isVisible());  // a doctor sender is the receiver
    tick(sheet, QStringLiteral("Eyes"));
    answer(sheet, QStringLiteral("sendGo"));
    const Sent sent = testing_support::run(std::move(sending));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2);
    // The X-ray ticket names omar as the receiver of the result, while the Eyes ticket names him
    // as its doctor. Eyes has two doctors, yet no choice is asked, because the sender is one of
    // them.
    EXPECT_EQ((*sent)[0].ForDoctor, "omar");
    EXPECT_EQ((*sent)[1].DoctorUser, "omar");
    EXPECT_EQ((*sent)[1].DoctorName, "Dr Omar");
}

TEST_F(SendDeptTest, TheReceiverIsAskedOnlyOnceAServiceDepartmentIsTicked) {
    asReceptionist();
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    tick(sheet, QStringLiteral("Skin"));
    // A clinic department alone gives no result to receive, so the picker stays hidden until X-ray
    // is ticked.
    EXPECT_FALSE(receiverPicker(sheet)->isVisible());
    tick(sheet, QStringLiteral("X-ray"));
    ASSERT_TRUE(receiverPicker(sheet)->isVisible());
    auto* combo = sheet->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(2);
    // Qt does not emit activated when code changes the index, so the line above alone would not
    // look like a user's choice. Index 2 gives huda, the second on the doctor list, so one entry
    // stands before the doctors.
    emit combo->activated(2);  // the second clinic doctor, as a user's choice arrives
    answer(sheet, QStringLiteral("sendGo"));
    const Sent sent = testing_support::run(std::move(sending));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2);
    // Skin was ticked first, but the X-ray ticket leads the list: the tickets follow the order of
    // the departments, not of the ticks.
    EXPECT_EQ((*sent)[0].ForDoctor, "huda");
    EXPECT_TRUE((*sent)[1].DoctorUser.isEmpty());  // a department without doctors: a referral
    EXPECT_TRUE((*sent)[1].ForDoctor.isEmpty());
}

TEST_F(SendDeptTest, ADismissedDoctorChoiceSkipsOnlyThatDepartment) {
    asReceptionist();
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    tick(sheet, QStringLiteral("Dental"));
    tick(sheet, QStringLiteral("Eyes"));
    answer(sheet, QStringLiteral("sendGo"));
    // Dental has a single doctor and asks nothing, so the only sheet to open is the one for Eyes,
    // with its two doctors at 0 and 1.
    QDialog* choice = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->findChild<QWidget*>(QStringLiteral("sheet-item-1")));
    answer(choice, QStringLiteral("sheet-cancel"));
    const Sent sent = testing_support::run(std::move(sending));
    ASSERT_TRUE(sent);
    // The Dental ticket is kept although the later question was dismissed, and the toast counts
    // the tickets made, not the boxes ticked.
    ASSERT_EQ(sent->size(), 1);
    EXPECT_EQ((*sent)[0].DeptId, "c1");
    EXPECT_EQ(toastText(), "Sent to 1 department.");
}

TEST_F(SendDeptTest, ChoosingAmongTheDepartmentsDoctorsNamesTheTicketsDoctor) {
    asReceptionist();
    QCoro::Task<Sent> sending = send_dept::sendToDepts(host.get(), patient);
    QDialog* sheet = dialog(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sheet);
    tick(sheet, QStringLiteral("Eyes"));
    answer(sheet, QStringLiteral("sendGo"));
    QDialog* choice = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(choice);
    // The entries follow the session's doctor list narrowed to this department: huda is 0 and omar
    // 1, and sami of Dental is not counted.
    answer(choice, QStringLiteral("sheet-item-0"));
    const Sent sent = testing_support::run(std::move(sending));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 1);
    EXPECT_EQ((*sent)[0].DoctorUser, "huda");
    EXPECT_TRUE(servedWithStatus((*sent)[0].Id, 1));
}

}  // namespace
