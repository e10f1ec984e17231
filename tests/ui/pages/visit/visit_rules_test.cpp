/*
 * Checks the decisions behind the visit page as plain function calls, with no window opened: the
 * status line, view-only, the earlier measured visit, closing, the diagnosis summary, the bottom
 * bar and sending to departments. The tests build small MedVisit or MedEssentials values in
 * memory, pass them to visit_rules and compare the answer. The fixture sets the language to
 * English first, because some expected texts come from L::t, and to Arabic afterwards, since the
 * language is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/visit/visit_rules.h"

namespace {

// Measurements, complaint and diagnoses stay unset here, so a test sets just the reading it is
// about.
MedVisit visitOf(QString id, int status = 0) {
    MedVisit v;
    v.Id = std::move(id);
    v.Status = status;
    return v;
}

class VisitRules : public testing::Test {
  protected:
    void SetUp() override { testing_support::run(L::setLang(QStringLiteral("en"))); }
    // Goes back to Arabic outright instead of to a remembered language, so suites that run later
    // must not count on another one.
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
};

}  // namespace

TEST_F(VisitRules, StatusLineFollowsStatusStorageAndAccess) {
    const QString closed = L::t(QStringLiteral("med.vClosedHint"));
    const QString cancelled = L::t(QStringLiteral("med.vCancelled"));
    const QString draft = L::t(QStringLiteral("med.vDraft"));
    const QString readOnly = L::t(QStringLiteral("med.vViewOnly"));
    // The statuses read 0 draft, 1 closed, 2 cancelled. The view-only hint is joined to a status
    // text with a spaced dot: status 0, stored, without the right to treat gives the draft text,
    // the dot, then the hint. A cancelled visit gets no such hint, but its reason after a colon
    // when there is one, and it alone is marked as danger.
    struct Case {
        int status;
        QString reason;
        bool stored, canTreat;
        QString text;
        bool danger;
    };
    const Case cases[] = {
        {0, {}, false, true, {}, false},
        {0, {}, true, true, draft, false},
        {0, {}, false, false, readOnly, false},
        {0, {}, true, false, draft + QStringLiteral("  ·  ") + readOnly, false},
        {1, {}, true, true, closed, false},
        {1, {}, true, false, closed + QStringLiteral("  ·  ") + readOnly, false},
        {2, {}, true, true, cancelled, true},
        {2, QStringLiteral("wrong patient"), true, false, cancelled + QStringLiteral(": wrong patient"),
         true},
    };
    for (const Case& c : cases) {
        MedVisit v = visitOf(QStringLiteral("v"), c.status);
        v.CancelReason = c.reason;
        const auto line = visit_rules::statusLine(v, c.stored, c.canTreat);
        // The streamed values tell which row failed, as the loop has no trace of its own.
        EXPECT_EQ(line.text, c.text) << c.status << c.stored << c.canTreat;
        EXPECT_EQ(line.danger, c.danger) << c.status;
    }
}

TEST_F(VisitRules, OnlyCancelledVisitsAndUsersWhoMayNotTreatAreViewOnly) {
    EXPECT_FALSE(visit_rules::viewOnly(0, true));
    // A closed visit stays editable for a user who may treat; the save tests amend such visits
    // with a reason.
    EXPECT_FALSE(visit_rules::viewOnly(1, true));
    EXPECT_TRUE(visit_rules::viewOnly(2, true));
    EXPECT_TRUE(visit_rules::viewOnly(0, false));
}

TEST_F(VisitRules, PreviousMeasuredVisitSkipsThisOneCancelledOnesAndDiastolicAlone) {
    // Has a pulse, so it would qualify by its readings; it has to be left out by its id.
    MedVisit self = visitOf(QStringLiteral("self"));
    self.Pulse = 70;
    MedVisit cancelled = visitOf(QStringLiteral("cancelled"), 2);
    cancelled.WeightKg = 60;
    MedVisit diastolic = visitOf(QStringLiteral("diastolic"));
    diastolic.BpDia = 80;
    MedVisit zero = visitOf(QStringLiteral("zero"));
    // Zeros are set values, yet they count as not measured.
    zero.BpSys = 0;
    zero.TempC = 0.0;
    MedVisit height = visitOf(QStringLiteral("height"));
    height.HeightCm = 170;
    MedVisit older = visitOf(QStringLiteral("older"));
    older.BpSys = 120;
    // The list is taken in the order given and the first match wins: "height" comes before
    // "older", so the blood pressure of 120 is not reached. One reading, here a height of 170, is
    // enough.
    const auto found = visit_rules::previousMeasured({self, cancelled, diastolic, zero, height, older},
                                                     QStringLiteral("self"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, QStringLiteral("height"));
    // Without the last two visits nothing qualifies, and the result is empty instead of a visit
    // with blank readings.
    EXPECT_FALSE(visit_rules::previousMeasured({self, cancelled, diastolic, zero}, QStringLiteral("self")));
}

TEST_F(VisitRules, ClosingNeedsADiagnosisOrAComplaint) {
    MedVisit v;
    EXPECT_FALSE(visit_rules::mayClose(v));
    // Blanks alone do not count as a complaint.
    v.Complaint = QStringLiteral("   ");
    EXPECT_FALSE(visit_rules::mayClose(v));
    v.Complaint = QStringLiteral("fever");
    EXPECT_TRUE(visit_rules::mayClose(v));
    v.Complaint.clear();
    // The diagnosis is not marked primary; any diagnosis will do for closing.
    v.Dx = {MedDx{QStringLiteral("J00"), QStringLiteral("Common cold"), false}};
    EXPECT_TRUE(visit_rules::mayClose(v));
}

TEST_F(VisitRules, DiagnosisSummaryPutsPrimaryFirstAndTakesTwo) {
    const QList<MedDx> dx{{QStringLiteral("J00"), QStringLiteral("Cold"), false},
                          {QString(), QStringLiteral("Tired"), false},
                          {QStringLiteral("I10"), QStringLiteral("Hypertension"), true}};
    // The primary I10 moves from third place to the front, then J00 follows as the second and
    // last; "Tired" is dropped by the limit of two.
    EXPECT_EQ(visit_rules::dxSummary(dx), QStringLiteral("I10 · Hypertension · J00 · Cold"));
    // An entry without a code shows its name alone, with no dot before it.
    EXPECT_EQ(visit_rules::dxSummary(dx.mid(1, 1)), QStringLiteral("Tired"));
    EXPECT_EQ(visit_rules::dxSummary({}), QString());
}

TEST_F(VisitRules, BottomBarButtonsAndRows) {
    using B = visit_rules::BarButton;
    struct Case {
        bool viewOnly, medical, stored;
        QList<B> buttons;
        // Buttons per row on a narrow screen: four or three buttons give 2, while one or none
        // gives 1.
        int narrowPerRow;
    };
    const Case cases[] = {
        {false, true, true, {B::draft, B::close, B::print, B::cancel}, 2},
        {false, true, false, {B::draft, B::close, B::print}, 2},
        {true, true, true, {B::print}, 1},
        {true, false, true, {}, 1},
        {false, false, true, {B::draft, B::close, B::cancel}, 2},
    };
    for (const Case& c : cases) {
        const auto shown = visit_rules::barButtons(c.viewOnly, c.medical, c.stored);
        EXPECT_EQ(shown, c.buttons) << c.viewOnly << c.medical << c.stored;
        EXPECT_EQ(visit_rules::barPerRow(shown.size(), true), c.narrowPerRow);
        // A wide screen puts all buttons in one row. With no buttons the count is still 1, so a
        // caller may divide by it. The explicit int gives both arguments of max the same type.
        EXPECT_EQ(visit_rules::barPerRow(shown.size(), false), std::max<int>(shown.size(), 1));
    }
}

TEST_F(VisitRules, SendingToADepartmentNeedsRolesTreatingBookingDepartmentsAndAFile) {
    MedEssentials all;
    all.role = QStringLiteral("doctor");
    all.canTreat = true;
    // All bits set, so every right is granted and the table below can take conditions away one at
    // a time.
    all.rights = -1;
    all.depts = {MedDeptItem{"c1", "Dental", "", 0}};
    EXPECT_TRUE(visit_rules::offersSendDept(all, QStringLiteral("p1")));
    const struct {
        const char* name;
        std::function<void(MedEssentials&)> change;
        QString patientId;
        bool offered;
    } cases[] = {
        {"booking right alone", [](MedEssentials& m) { m.rights = 1 | 8; }, "p1", true},
        {"no roles", [](MedEssentials& m) { m.role.clear(); }, "p1", false},
        {"does not treat", [](MedEssentials& m) { m.canTreat = false; }, "p1", false},
        {"no booking right", [](MedEssentials& m) { m.rights = 2 | 4; }, "p1", false},
        {"no departments", [](MedEssentials& m) { m.depts.clear(); }, "p1", false},
        {"no file", [](MedEssentials&) {}, "", false},
    };
    // Works on a fresh copy, so what one case removes is back for the next.
    for (const auto& c : cases) {
        MedEssentials m = all;
        c.change(m);
        EXPECT_EQ(visit_rules::offersSendDept(m, c.patientId), c.offered) << c.name;
    }
}
