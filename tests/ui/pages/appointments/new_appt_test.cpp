// The new-appointment and walk-in dialog: reading the typed time, the questions asked for each clinic
// shape, and the appointment that reaches the server.
#include "ui/pages/appointments/new_appt.h"

#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "nuv_ui/controls/field.h"
#include "ui/pages/appointments/appt_time.h"
#include "ui/pages/appointments/book_fixture.h"

namespace {

// Checks how a typed time is read, then drives the new-appointment dialog from its first question
// to the saved appointment. A dialog test starts ask() without waiting for it, answers the open
// prompts and sheets in the order they appear, and only then runs the task to its end. The
// clinic's departments and doctors must be in the session before ask() starts, since they decide
// which questions come. The finished appointment is then compared with the answers and, where one
// was saved, mostly with the server's copy.
TEST(ApptTime, TypedTimesReadAsHourAndMinuteOrNotAtAll) {
    using HM = std::optional<std::pair<int, int>>;
    // A colon, a full stop or a comma may part hour and minute, Arabic digits count as digits, and
    // outer spaces are dropped. A lone hour means minute 0, and 7:5 is five past seven, not ten to
    // eight. A separator with nothing on one side of it is refused, as is 24:00.
    const QList<std::pair<QString, HM>> cases{
        {"9", HM({9, 0})},         {"9:30", HM({9, 30})},   {"9.30", HM({9, 30})},   {"9,30", HM({9, 30})},
        {u"٩:٣٠"_qs, HM({9, 30})}, {"7:5", HM({7, 5})},     {"19.45", HM({19, 45})}, {" 0:00 ", HM({0, 0})},
        {"23:59", HM({23, 59})},   {"24:00", std::nullopt}, {"9:60", std::nullopt},  {"", std::nullopt},
        {"7pm", std::nullopt},     {"9:3o", std::nullopt},  {"-1", std::nullopt},    {":30", std::nullopt},
        {"9:", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(appt_time::parseTime(text), expected) << text.toStdString();
}

// Gives ask() a visible window to open its dialogs on, and helpers that answer them by object
// name.
class NewApptTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        host->show();
    }
    void TearDown() override {
        host.reset();
        BookTest::TearDown();
    }
    // Replaces only the two lists; the rest of the session data, such as the signed-in doctor and
    // the rights, is kept.
    static void clinic(QList<MedDeptItem> depts, QList<MedDoctorItem> doctors) {
        MedEssentials med = AppSession::med();
        med.depts = std::move(depts);
        med.doctors = std::move(doctors);
        AppSession::setMed(med);
    }
    // Types into the open prompt and confirms it.
    static void type(const QString& text) {
        QDialog* p = dialog(QStringLiteral("prompt"));
        // ASSERT leaves only this helper, not the test that called it, so a missing prompt shows
        // up here first and may bring further failures after it.
        ASSERT_TRUE(p);
        p->findChild<Field*>(QStringLiteral("prompt-field"))->setText(text);
        answer(p, QStringLiteral("prompt-ok"));
    }
    // Shared by all the tests because pick() is static, so a test that compares the titles clears
    // the list before it starts.
    static QStringList sheetTitles;
    // Picks the entry at `index` of the open sheet, remembering its title.
    static void pick(int index) {
        QDialog* s = dialog(QStringLiteral("actionSheet"));
        ASSERT_TRUE(s);
        sheetTitles << s->windowTitle();
        answer(s, QStringLiteral("sheet-item-%1").arg(index));
    }

    std::unique_ptr<QWidget> host;
};
QStringList NewApptTest::sheetTitles;

TEST_F(NewApptTest, AWalkInWaitsFromNowForTheOnlyDoctor) {
    clinic({}, {MedDoctorItem("sami", "Dr Sami", "")});
    const MedPatient p = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0933123456"));
    sheetTitles.clear();
    const QDateTime before = Clock::now().addSecs(-1);
    // The date passed in is not used for a walk-in: the start checked below is the present time,
    // not 1 January.
    QCoro::Task<std::optional<MedAppt>> asking = new_appt::ask(host.get(), true, QDate(2026, 1, 1));
    type(QStringLiteral("Rana"));
    pick(0);
    const std::optional<MedAppt> made = testing_support::run(std::move(asking));
    ASSERT_TRUE(made);
    EXPECT_EQ(sheetTitles, QStringList{L::t("med.apWho")});  // no department, no doctor question
    EXPECT_EQ(made->Status, 1);
    EXPECT_EQ(made->PatientId, p.Id);
    EXPECT_EQ(made->Phone, p.Phone);
    EXPECT_EQ(made->DurationMin, 15);
    EXPECT_EQ(made->Kind, "exam");
    EXPECT_EQ(made->DoctorUser, "sami");
    EXPECT_GE(made->StartAt, before);
    // A walk-in is already there, so arrival and start are one and the same time.
    EXPECT_EQ(made->ArrivedAt, made->StartAt);
    EXPECT_TRUE(servedWithStatus(made->Id, 1));
}

TEST_F(NewApptTest, AServiceDepartmentIsAlwaysAskedAndGivesAProcedureWithoutADoctor) {
    clinic({MedDeptItem{"x1", "X-ray", "", 1}}, {MedDoctorItem("sami", "Dr Sami", "")});
    sheetTitles.clear();
    QCoro::Task<std::optional<MedAppt>> asking = new_appt::ask(host.get(), true, QDate());
    type(QStringLiteral("Guest Name"));
    pick(0);  // book by name: no file matches
    // The phone is asked because no patient file supplies it; the spaces around it are dropped
    // before saving.
    type(QStringLiteral(" 0933 "));
    pick(0);  // X-ray
    const std::optional<MedAppt> made = testing_support::run(std::move(asking));
    ASSERT_TRUE(made);
    // One department is enough to bring the question when it is a service, and the single doctor
    // is then neither asked for nor filled in.
    EXPECT_EQ(sheetTitles, (QStringList{L::t("med.apWho"), L::t("dept.field")}));
    EXPECT_FALSE(made->PatientId);
    EXPECT_EQ(made->PatientName, "Guest Name");
    EXPECT_EQ(made->Phone, "0933");
    EXPECT_EQ(made->DeptId, "x1");
    EXPECT_EQ(made->Kind, "procedure");
    EXPECT_TRUE(made->DoctorUser.isEmpty());
}

TEST_F(NewApptTest, ABookingIsOnThePagesDayAtTheTypedTimeAndAStrayCharacterAsksAgain) {
    clinic({}, {MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("huda", "", "")});
    const MedPatient p = addPatient(QStringLiteral("Rana Haddad"));
    sheetTitles.clear();
    const QDate day(2026, 12, 24);
    QCoro::Task<std::optional<MedAppt>> asking = new_appt::ask(host.get(), false, day);
    type(QStringLiteral("Rana"));
    pick(0);
    pick(1);  // the second doctor, shown by user name
    QDialog* time = dialog(QStringLiteral("prompt"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->findChild<Field*>(QStringLiteral("prompt-field"))->text(), "10:00");
    // Five characters are just enough for a full time such as 23:59.
    EXPECT_EQ(time->findChild<Field*>(QStringLiteral("prompt-field"))->options().maxLength, 5);
    // After the alert the time prompt opens again by itself, and the patient and doctor already
    // chosen are kept.
    type(QStringLiteral("7pm"));
    QDialog* refused = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(refused);
    answer(refused, QStringLiteral("alert-ok"));
    type(QStringLiteral("7:5"));
    // Answered directly rather than through pick(), so this sheet's title is not among the two
    // compared below.
    QDialog* kinds = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(kinds);
    answer(kinds, QStringLiteral("sheet-cancel"));  // the default kind still books
    const std::optional<MedAppt> made = testing_support::run(std::move(asking));
    ASSERT_TRUE(made);
    EXPECT_EQ(sheetTitles, (QStringList{L::t("med.apWho"), L::t("med.apDoctor")}));
    EXPECT_EQ(made->StartAt, QDateTime(day, QTime(7, 5)));
    EXPECT_EQ(made->Status, 0);
    EXPECT_FALSE(made->ArrivedAt);
    EXPECT_EQ(made->Kind, "exam");
    EXPECT_EQ(made->DoctorUser, "huda");
    EXPECT_EQ(made->PatientId, p.Id);
    EXPECT_TRUE(servedWithStatus(made->Id, 0));
}

TEST_F(NewApptTest, ADismissedQuestionWritesNothing) {
    clinic({}, {MedDoctorItem("sami", "Dr Sami", ""), MedDoctorItem("huda", "Dr Huda", "")});
    addPatient(QStringLiteral("Rana Haddad"));
    // addPatient and earlier saves are settled before the mark, so the final 0 covers the dialog
    // alone.
    const qint64 mark = apptWritesAfterSync();
    QCoro::Task<std::optional<MedAppt>> asking = new_appt::ask(host.get(), true, QDate());
    type(QStringLiteral("Rana"));
    pick(0);
    QDialog* doctors = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(doctors);
    // Cancelling the doctor question ends the whole dialog without an appointment, unlike
    // cancelling the kind, which falls back to a default.
    answer(doctors, QStringLiteral("sheet-cancel"));
    EXPECT_FALSE(testing_support::run(std::move(asking)));
    EXPECT_EQ(apptWritesSince(mark), 0);
}

}  // namespace
