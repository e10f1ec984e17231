// The visit head's way to send the patient to departments: when it is offered, and the tickets a
// tap on it makes while the visit stays open and unchanged.
#include <QCheckBox>
#include <QTest>
#include <functional>

#include "data/store/med_store.h"
#include "ui/pages/visit/visit_fixture.h"

class VisitSendDeptTest : public VisitUiTest {
  protected:
    // Meets all the conditions for sending at once: a role, every right, permission to treat and
    // one department. The tests start from here and, where needed, take one condition away.
    static void withDepts() {
        essentials([](MedEssentials& m) {
            m.role = QStringLiteral("doctor");
            m.rights = -1;
            m.canTreat = true;
            m.depts = {MedDeptItem{"x1", "X-ray", "Floor 2", 1}};
        });
    }
};

TEST_F(VisitSendDeptTest, TheHeadSendsThePatientToADepartmentAndTheVisitStaysOpen) {
    withDepts();
    // Opened after the essentials are set, so the head is built with the department already known.
    VisitPage* page = openVisit();
    ASSERT_TRUE(shown("visitSendDept"));
    shots("send-dept");
    tapKey("visitSendDept");
    QDialog* sheet = dialog("sendSheet");
    ASSERT_TRUE(sheet);
    // The box is found by the department's name, while the ticket made from it carries the id
    // "x1", checked below.
    auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("sendDept-X-ray"));
    ASSERT_TRUE(box);
    box->setChecked(true);
    QCoreApplication::processEvents();
    tapIn(sheet, "sendGo");
    QList<MedAppt> tickets;
    // The ticket is stored some time after the tap, so the store is asked again until it has one;
    // the last answer is kept for the checks that follow.
    ASSERT_TRUE(waitFor([&] {
        tickets = run(MedStore::ticketsForPatient(patient.Id));
        return !tickets.isEmpty();
    }));
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(tickets[0].DeptId, "x1");
    EXPECT_EQ(tickets[0].Status, 1);
    EXPECT_EQ(nav->top(), page);
    // Sending must not mark the form as changed, or leaving the page would treat it as unsaved
    // work.
    EXPECT_FALSE(page->edited());
    EXPECT_FALSE(stored(page->visit().Id)) << "the visit is not saved by sending";
}

TEST_F(VisitSendDeptTest, TheHeadOffersNoSendingWithoutRolesDepartmentsOrTheRights) {
    const struct {
        const char* name;
        std::function<void(MedEssentials&)> change;
    } cases[] = {
        {"no roles", [](MedEssentials& m) { m.role.clear(); }},
        {"no departments", [](MedEssentials& m) { m.depts.clear(); }},
        {"may not treat", [](MedEssentials& m) { m.canTreat = false; }},
        {"may not book", [](MedEssentials& m) { m.rights = 2; }},
    };
    for (const auto& c : cases) {
        // Restores the full set before each change, so that what one case removed does not carry
        // over and hide what the next one tests.
        withDepts();
        essentials(c.change);
        VisitPage* page = openVisit();
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("visitSendDept"))) << c.name;
        // The page is closed and its events are handled, so the next case looks at a page of its
        // own.
        nav->pop();
        QCoreApplication::processEvents();
    }
}
