// The patient dashboard's choices without widgets: columns, the BMI line, what is owed and where
// payment leads, today's and the next appointment, the follow-up pill and today's buttons.
#include "ui/pages/patient_dash/dash_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Feeds hand-built summaries, appointments and clinic settings to the dashboard's rule functions
// and compares what they choose, with no page or widget involved. The results chain as they would
// for a caller: the referrals go on to the sum owed and the payment target, and today's and the
// next appointment go on to the follow-up pill. The language is set to English before each test
// because some expected texts are English, and to Arabic afterwards. Days are counted from one
// fixed date that is passed to the rules.
class DashRulesTest : public testing::Test {
  protected:
    void SetUp() override { run(L::setLang(QStringLiteral("en"))); }
    void TearDown() override { run(L::setLang(QStringLiteral("ar"))); }
};

const QDate kDashToday(2026, 12, 17);

// With the department left empty the ticket counts as an ordinary appointment, not a referral; the
// booking cases below depend on it.
MedAppt dashAppt(const QString& id, const QDateTime& at, int status, const QString& dept = {}) {
    MedAppt a;
    a.Id = id;
    a.StartAt = at;
    a.Status = status;
    a.DeptId = dept;
    return a;
}

MedVisit dashVisit(const QString& id, const QDate& day, double billed) {
    MedVisit v;
    v.Id = id;
    v.Status = 1;
    v.VisitDate = QDateTime(day, QTime(9, 0));
    // The bill number is set only when something is billed, so a visit of 0 looks like one without
    // a bill.
    v.BillIid = billed > 0 ? 1 : 0;
    v.BillTotal = billed;
    return v;
}

// A clinic with one clinical department ("c1"); tickets of any other department are referrals.
MedEssentials dashClinic() {
    MedEssentials med;
    MedDeptItem clinical;
    // The only department in the clinic. The "lab" used by the tests is not listed at all, and its
    // tickets still count as referrals.
    clinical.id = "c1";
    clinical.name = "Cardiology";
    clinical.kind = 0;
    med.depts << clinical;
    return med;
}

}  // namespace

TEST_F(DashRulesTest, ColumnsFollowTheWidth) {
    // The pairs sit on both sides of each step: 639 and 640 for the second column, 999 and 1000
    // for the third.
    const QList<std::pair<int, int>> cases{{320, 1}, {639, 1}, {640, 2}, {999, 2}, {1000, 3}, {1600, 3}};
    for (const auto& [width, columns] : cases) EXPECT_EQ(dash_rules::columns(width), columns) << width;
}

TEST_F(DashRulesTest, TheBmiLineClassifiesAdultsOnlyWithOneDecimal) {
    struct Case {
        double bmi;
        int ageDays;  // -1: no birth date
        QString text, mark;
    };
    // The class comes from the unrounded value: 24.99 is shown as 25.0 and is still normal weight,
    // while 25 is overweight. Adults start at 6570 days, which is 18 times 365, so one day less
    // gives the number alone, as does a missing birth date.
    const QList<Case> cases{
        {18.5, 9000, "BMI 18.5 · normal weight", ""},
        {24.99, 9000, "BMI 25.0 · normal weight", ""},
        {25, 9000, "BMI 25.0 · overweight", "↑ "},
        {30, 9000, "BMI 30.0 · obesity", "↑ "},
        {17.2, 9000, "BMI 17.2 · underweight", "↓ "},
        {30, 6570, "BMI 30.0 · obesity", "↑ "},
        {30, 6569, "BMI 30.0", ""},
        {30, -1, "BMI 30.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bmi << " at " << c.ageDays << " days");
        PatientSummary s;
        s.heightCm = 100;  // the BMI is then the weight itself
        s.weight.points << std::pair{QDateTime(kDashToday, QTime(9, 0)), c.bmi};
        if (c.ageDays >= 0) s.patient.BirthDate = QDateTime(kDashToday.addDays(-c.ageDays), QTime(0, 0));
        const auto line = dash_rules::bmiLine(s, kDashToday);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->text, c.text);
        EXPECT_EQ(line->mark, c.mark);
    }
    // A weight without a height gives no line at all, rather than one without a class.
    PatientSummary noHeight;
    noHeight.weight.points << std::pair{QDateTime(kDashToday, QTime(9, 0)), 70.0};
    EXPECT_FALSE(dash_rules::bmiLine(noHeight, kDashToday).has_value());
}

TEST_F(DashRulesTest, OnlyVisitsAndOwedReferralsCountAndPaymentOpensTheOldestDebt) {
    const MedEssentials med = dashClinic();
    PatientSummary s;
    const auto ticket = [](const QString& id, const QString& dept, int status, double billed, int day) {
        MedAppt t = dashAppt(id, QDateTime(kDashToday.addDays(-day), QTime(9, 0)), status, dept);
        t.BillIid = 1;
        t.BillTotal = billed;
        t.DoctorUser = dept == "c1" ? "omar" : "";
        return t;
    };
    // Newest first, as the summary holds them.
    s.tickets = {ticket("lab-new", "lab", 1, 5, 1), ticket("noshow", "lab", 4, 100, 2),
                 ticket("clinical", "c1", 3, 1000, 3), ticket("lab-old", "lab", 3, 0.4, 4)};
    const QList<MedAppt> referrals = dash_rules::referrals(s, med);
    QStringList ids;
    for (const MedAppt& r : referrals) ids << r.Id;
    EXPECT_EQ(ids, QStringList({"lab-new", "noshow", "lab-old"}));
    // 5 + 0.4. The no-show stays in the list of referrals, but its 100 is not added.
    EXPECT_DOUBLE_EQ(dash_rules::due(s, referrals), 5.4);
    // Only tickets owed: the oldest referral that is neither a no-show nor cancelled.
    auto target = dash_rules::payTarget(s, referrals);
    ASSERT_TRUE(target.has_value());
    // Both lab tickets are owed; the one from four days ago wins over yesterday's.
    EXPECT_EQ(target->ticketId, "lab-old");
    EXPECT_TRUE(target->visitId.isEmpty());
    // A visit owed comes first, the oldest one.
    s.visits = {dashVisit("v-new", kDashToday, 10), dashVisit("v-old", kDashToday.addDays(-30), 0.004),
                dashVisit("v-older", kDashToday.addDays(-60), 2)};
    // 10 + 2 for the visits and 5.4 for the referrals. The visit of 0.004 is too small to count as
    // owed; with it the sum would be 17.404.
    EXPECT_DOUBLE_EQ(dash_rules::due(s, referrals), 17.4);
    target = dash_rules::payTarget(s, referrals);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->visitId, "v-older");
    // With nothing owed there is no target, so a caller must check before using it.
    EXPECT_FALSE(dash_rules::payTarget(PatientSummary{}, {}).has_value());
}

TEST_F(DashRulesTest, TodayAndNextSkipReferralsAndTheFollowUpPillFollowsThem) {
    const MedEssentials med = dashClinic();
    const QDate past = kDashToday.addDays(-5);
    struct Case {
        const char* name;
        QList<MedAppt> upcoming;
        QString today, next;
        dash_rules::FollowPill pill;
    };
    const QDateTime laterToday(kDashToday, QTime(16, 0)), nextWeek(kDashToday.addDays(7), QTime(10, 0));
    // The follow-up date is five days past in each case, so the pill is overdue unless a booking
    // outranks it. A referral later today is no such booking: it fills neither today nor next.
    const QList<Case> cases{
        {"only a referral upcoming",
         {dashAppt("ref", laterToday, 0, "lab")},
         "",
         "",
         dash_rules::FollowPill::overdue},
        {"a booking next week",
         {dashAppt("ref", laterToday, 0, "lab"), dashAppt("wk", nextWeek, 0)},
         "",
         "wk",
         dash_rules::FollowPill::bookedLater},
        {"booked later today",
         {dashAppt("td", laterToday, 1)},
         "td",
         "",
         dash_rules::FollowPill::bookedToday},
        {"nothing", {}, "", "", dash_rules::FollowPill::overdue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientSummary s;
        s.upcoming = c.upcoming;
        const auto today = dash_rules::todayAppt(s, med, kDashToday);
        const auto next = dash_rules::nextAppt(s, med, kDashToday);
        // A missing appointment is read as an empty Id, so the table can write "" for none.
        EXPECT_EQ(today ? today->Id : QString(), c.today);
        EXPECT_EQ(next ? next->Id : QString(), c.next);
        EXPECT_EQ(dash_rules::followPill(past, today, next, s, med, kDashToday), c.pill);
    }
    // A follow-up still to come is not overdue.
    EXPECT_EQ(
        dash_rules::followPill(kDashToday, std::nullopt, std::nullopt, PatientSummary{}, med, kDashToday),
        dash_rules::FollowPill::none);
}

TEST_F(DashRulesTest, TodaysButtonsFollowTreatingBookingAndStatus) {
    MedEssentials med = dashClinic();
    const MedAppt booked = dashAppt("a", QDateTime(kDashToday, QTime(9, 0)), 0);
    MedAppt waiting = booked;
    waiting.Status = 1;
    struct Case {
        const char* name;
        bool canTreat;
        long long rights;
        QString role;
        std::optional<MedAppt> appt;
        dash_rules::TodayButtons shown;
        bool card;
    };
    // Rights of -1 have every bit set, 1 only the lowest. In these cases the second button needs
    // that bit and an appointment still at status 0, and the third needs the admin role as well.
    // The card shows for any appointment, and without one only for someone who treats.
    const QList<Case> cases{
        {"a doctor who treats, booked", true, -1, "", booked, {true, false, false}, true},
        {"a doctor who treats, no appointment", true, -1, "", std::nullopt, {true, false, false}, true},
        {"reception with the book right, booked", false, 1, "", booked, {false, true, false}, true},
        {"reception with the book right, waiting", false, 1, "", waiting, {false, false, false}, true},
        {"reception without an appointment", false, 1, "", std::nullopt, {false, false, false}, false},
        {"roles and departments: send", false, 1, "admin", booked, {false, true, true}, true},
        {"no book right, no move", false, 0, "admin", booked, {false, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One clinic is reused for all cases, so all three fields are set each time and nothing
        // carries over from the case before.
        med.canTreat = c.canTreat;
        med.rights = c.rights;
        med.role = c.role;
        EXPECT_EQ(dash_rules::todayButtons(c.appt, med, "lina"), c.shown);
        EXPECT_EQ(dash_rules::showsTodayCard(c.appt, med), c.card);
    }
}

TEST_F(DashRulesTest, APhoneNeedsADigitAndDoctorsAreCountedOnce) {
    EXPECT_FALSE(dash_rules::hasDigit("  + - ( ) "));
    EXPECT_FALSE(dash_rules::hasDigit(""));
    EXPECT_TRUE(dash_rules::hasDigit("+963 9"));
    QList<MedVisit> visits(3);
    visits[0].DoctorName = "Omar";
    visits[1].DoctorName = " Omar ";
    // The spaces around the second name are ignored, and the third visit still has no name and is
    // not counted, so three visits give one doctor.
    EXPECT_EQ(dash_rules::doctorCount(visits), 1);
    visits[2].DoctorName = "Lina";
    EXPECT_EQ(dash_rules::doctorCount(visits), 2);
}
