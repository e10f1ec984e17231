// The appointment rules of the signed-in user: referrals, status texts, the move and ticket rights and
// which call-ins lead to the ticket page.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "support/async.h"
#include "ui/pages/appointments/call_in.h"
#include "ui/pages/send_dept/send_dept_rules.h"

namespace {

// Feeds small made-up appointments to the rule functions and compares the answers, mostly from
// tables of cases. The functions take nothing but the appointment; the user, his rights and the
// clinic's departments come from AppSession. A test that needs another user therefore changes med
// and calls apply before it asks. No page is opened.
MedAppt rulesEntry(const QString& dept, const QString& doctor, int status = 0,
                   const QString& forDoctor = {}) {
    MedAppt a;
    a.Id = QStringLiteral("a1");
    a.DeptId = dept;
    a.DoctorUser = doctor;
    a.ForDoctor = forDoctor;
    a.Status = status;
    return a;
}

class ApptRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The status texts are compared in English, so the language is loaded before a test runs.
        testing_support::run(L::setLang(QStringLiteral("en")));
        AppSession::setSnapshot(
            Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
        AppSession::setScope(QStringLiteral("clinic-a:omar"));
        med.ok = true;
        // The two differ in the last field: with a doctor named, an entry for x1 is still a
        // referral and one for c1 is not.
        med.depts = {MedDeptItem{"c1", "Dental", "", 0}, MedDeptItem{"x1", "X-ray", "Floor 2", 1}};
        med.rights = 0;
        apply();
    }
    // The session is shared by the whole process, so it is emptied for the tests that follow.
    void TearDown() override {
        AppSession::clear();
        AppSession::setScope({});
    }
    void apply() { AppSession::setMed(med); }
    // The working copy of the session data: a change here reaches the rules when apply hands it
    // over.
    MedEssentials med;
};

TEST_F(ApptRulesTest, AReferralIsATicketOfAServiceOrUnknownDepartmentOrWithoutADoctor) {
    struct Case {
        QString dept, doctor;
        bool referral;
    };
    // A doctor of two blanks counts as none, "gone" is in no department list, and an entry without
    // a department is not a referral even with no doctor.
    const QList<Case> cases{{"c1", "sami", false}, {"c1", "", true},       {"c1", "  ", true},
                            {"x1", "sami", true},  {"gone", "sami", true}, {"", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(send_dept::isReferral(rulesEntry(c.dept, c.doctor)), c.referral)
            << c.dept.toStdString() << "/" << c.doctor.toStdString();
}

TEST_F(ApptRulesTest, TheStatusTextOfAReferralWithTheDoctorSaysInTheDepartment) {
    EXPECT_EQ(send_dept::apptStatusText(rulesEntry("x1", "", 2)), "In the department");
    EXPECT_EQ(send_dept::apptStatusText(rulesEntry("c1", "sami", 2)), "With doctor");
    // The position in the list is the status number, from 0 for booked to 5 for cancelled. The
    // entries have no department, so status 2 gives the doctor's wording.
    const QStringList texts{"Booked", "Waiting", "With doctor", "Done", "No-show", "Cancelled"};
    for (int s = 0; s < texts.size(); ++s)
        EXPECT_EQ(send_dept::apptStatusText(rulesEntry("", "", s)), texts[s]);
    // Status 2 is where the wording differs; a finished referral reads like other finished
    // appointments.
    EXPECT_EQ(send_dept::apptStatusText(rulesEntry("x1", "", 3)), "Done");
}

TEST_F(ApptRulesTest, WhoMayMoveAnAppointment) {
    struct Case {
        long long rights;
        QString access, role;
        QStringList myDepts;
        MedAppt entry;
        bool may;
    };
    // With rights at 0, the user's own appointment is his to move under full access but not under
    // personal access. Department ids, like user names, match in any case: "X1" covers x1.
    const QList<Case> cases{
        {1, "personal", "", {}, rulesEntry("", "sami"), true},  // the book right moves anything
        {-1, "personal", "", {}, rulesEntry("", "sami"), true},
        {0, "full", "", {}, rulesEntry("", "OMAR"), true},  // his own, whatever the case
        {0, "full", "", {}, rulesEntry("", "sami"), false},
        {0, "personal", "", {}, rulesEntry("", "omar"), false},
        {0, "full", "staff", {"X1"}, rulesEntry("x1", ""), true},
        {0, "full", "staff", {"c1"}, rulesEntry("x1", ""), false},
        {0, "full", "", {"x1"}, rulesEntry("x1", ""), false},  // departments count only for staff
    };
    for (const Case& c : cases) {
        // The four fields are set anew for each case, so nothing carries over from the one before.
        med.rights = c.rights;
        med.access = c.access;
        med.role = c.role;
        med.myDepts = c.myDepts;
        apply();
        EXPECT_EQ(send_dept::canMoveAppt(c.entry), c.may)
            << c.rights << " " << c.access.toStdString() << " " << c.entry.DoctorUser.toStdString();
    }
}

TEST_F(ApptRulesTest, WhoMayWorkADepartmentTicket) {
    struct Case {
        QString access, role;
        QStringList myDepts;
        MedAppt entry;
        bool may;
    };
    // Lab access reaches a ticket through either doctor field: omar may work one that names him in
    // DoctorUser or in ForDoctor. For staff the department decides, so being the named doctor does
    // not help.
    const QList<Case> cases{
        {"full", "", {}, rulesEntry("", "omar"), false},  // no department, no ticket
        {"full", "", {}, rulesEntry("x1", "sami"), true},
        {"personal", "", {}, rulesEntry("x1", "omar"), false},
        {"lab", "", {}, rulesEntry("x1", "sami"), false},
        {"lab", "", {}, rulesEntry("x1", "Omar"), true},
        {"lab", "", {}, rulesEntry("x1", "sami", 0, "omar"), true},
        {"full", "staff", {"c1"}, rulesEntry("x1", "omar"), false},  // staff: his departments only
        {"personal", "staff", {"x1"}, rulesEntry("x1", "sami"), true},
    };
    for (const Case& c : cases) {
        // The rights stay at 0 from SetUp throughout, so the answers come from access, role and
        // departments.
        med.access = c.access;
        med.role = c.role;
        med.myDepts = c.myDepts;
        apply();
        EXPECT_EQ(send_dept::canWorkTicket(c.entry), c.may)
            << c.access.toStdString() << " " << c.role.toStdString() << " " << c.entry.DeptId.toStdString();
    }
}

TEST_F(ApptRulesTest, CallingInOpensTheTicketForAReferralOrForStaffOnADepartment) {
    EXPECT_TRUE(appointments_page::opensTicket(rulesEntry("x1", "sami")));
    EXPECT_FALSE(appointments_page::opensTicket(rulesEntry("c1", "sami")));
    EXPECT_FALSE(appointments_page::opensTicket(rulesEntry("", "")));
    med.role = "staff";
    apply();
    // The same entry gave no ticket before the role was set; without a department, staff get none
    // either.
    EXPECT_TRUE(appointments_page::opensTicket(rulesEntry("c1", "sami")));
    EXPECT_FALSE(appointments_page::opensTicket(rulesEntry("", "sami")));
}

}  // namespace
