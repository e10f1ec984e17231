/*
 * Fills a test store with one patient, p1, and checks what PatientSummary::load makes of that
 * patient's visits, appointments, results and attachments. Each test writes rows straight into the
 * tables, dated relative to a fixed clock, then loads the summary and compares its lists and
 * figures. The visit and appointment helpers supply plain default rows, and a test overrides just
 * the columns it is about. Several tests add more rows and load again, so later expectations build
 * on the earlier rows of the same test.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/store/patient_summary.h"

using testing_support::run;

namespace {

// Ten in the morning rather than midnight, so the start of today and the present moment are
// different times and the upcoming test can tell them apart.
const QDateTime kSummaryNow(QDate(2026, 3, 10), QTime(10, 0));

// One line with quantity 1 and no discount, so the total equals the price: summaryCharges(10.25)
// charges 10.25.
QString summaryCharges(double price) {
    return QStringLiteral(R"([{"SrvId":1,"Text":"Exam","Qty":1,"Price":%1,"Discount":0}])").arg(price);
}

class PatientSummaryTest : public MedStoreTest {
  protected:
    void SetUp() override {
        // The base set-up goes first because the patient row needs the fixture's db and slug.
        MedStoreTest::SetUp();
        Clock::setSource([] { return kSummaryNow; });
        insertRow(*db, "MedPatient",
                  {{"Id", "p1"},
                   {"Scope", slug},
                   {"Name", "Rana"},
                   {"FileNo", 7},
                   {"CreatedAt", format::iso(kSummaryNow)},
                   {"UpdatedAt", format::iso(kSummaryNow)}});
    }
    void TearDown() override {
        // The clock source is set through a static call, so without this it would carry over into
        // tests that run later.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // A visit `daysAgo` days before now with the given columns.
    void visit(const QString& id, int daysAgo, const QVariantMap& values = {}) {
        const QString at = format::iso(kSummaryNow.addDays(-daysAgo));
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"PatientId", "p1"},
                      {"VisitDate", at},
                      {"CreatedAt", at},
                      {"UpdatedAt", at},
                      {"TemplateJson", "{}"},
                      {"DxJson", "[]"},
                      {"ChargesJson", "[]"},
                      {"Status", 1}};
        // Inserting under an existing key replaces its value, so the caller's columns win over the
        // defaults: {"Status", 2} turns the plain visit into a cancelled one.
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedVisit", v);
    }
    // Without a DeptId in values the row is a plain booking; with one it counts as a department
    // ticket. The tests use status 3 for done, 4 for a no-show and 5 for cancelled.
    void appt(const QString& id, const QDateTime& at, int status, const QVariantMap& values = {}) {
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"PatientId", "p1"},
                      {"PatientName", "Rana"},
                      {"StartAt", format::iso(at)},
                      {"Kind", "exam"},
                      {"Status", status},
                      {"ChargesJson", "[]"}};
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedAppt", v);
    }
    // A missing summary is recorded as a failure, yet an empty one is returned so that the test
    // can go on without reading an empty optional.
    PatientSummary load() {
        std::optional<PatientSummary> s = run(PatientSummary::load("p1"));
        EXPECT_TRUE(s);
        return s ? *s : PatientSummary();
    }
};

TEST_F(PatientSummaryTest, AMissingPatientGivesNoSummary) {
    // The visit exists but no patient row does, so visits alone must not produce a summary.
    visit("v1", 1, {{"PatientId", "nobody"}});
    EXPECT_FALSE(run(PatientSummary::load("nobody")));
}

TEST_F(PatientSummaryTest, VisitsAreNewestFirstWithoutCancelledOnes) {
    visit("old", 5, {{"FollowUp", format::iso(kSummaryNow.addDays(3))}});
    // The weight and the charge of 50 are there to show up in the weight series or the due if a
    // cancelled visit were counted.
    visit("cancelled", 1, {{"Status", 2}, {"WeightKg", 80}, {"ChargesJson", summaryCharges(50)}});
    visit("new", 2);
    const PatientSummary s = load();
    // A fatal check, since the lines below index into the list.
    ASSERT_EQ(s.visits.size(), 2);
    EXPECT_EQ(s.visits[0].Id, "new");
    EXPECT_EQ(s.visits[1].Id, "old");
    ASSERT_NE(s.last(), nullptr);
    EXPECT_EQ(s.last()->Id, "new");
    EXPECT_FALSE(s.followUp());  // an older visit's follow-up is never used
    EXPECT_TRUE(s.weight.isEmpty());
    EXPECT_EQ(s.due, 0);
    EXPECT_EQ(s.patient.Name, "Rana");
}

TEST_F(PatientSummaryTest, EachSeriesHoldsTheNewestSixReadingsOldestFirst) {
    // Visit i lies i days back and weighs 70 + i, so w1 is the newest with 71 and w6 holds 76. The
    // readings 77 and 78 of w7 and w8 fall outside the six kept.
    for (int i = 1; i <= 8; ++i) visit(QStringLiteral("w%1").arg(i), i, {{"WeightKg", 70 + i}});
    const PatientSummary s = load();
    EXPECT_EQ(s.weight.values(), QList<double>({76, 75, 74, 73, 72, 71}));
    EXPECT_EQ(s.weight.first(), 76);  // the sixth newest
    EXPECT_EQ(s.weight.last(), 71);   // the newest
    EXPECT_EQ(s.weight.lastAt(), kSummaryNow.addDays(-1));
    EXPECT_EQ(s.vitalVisits, 6);
    EXPECT_EQ(s.vitalsAt(), kSummaryNow.addDays(-1));
}

TEST_F(PatientSummaryTest, ReadingsCountOnlyWhenPresentAndAboveZeroAndBloodPressureNeedsBoth) {
    struct Case {
        const char* id;
        QVariantMap values;
    };
    const Case cases[] = {
        {"sysOnly", {{"BpSys", 120}}},
        {"diaZero", {{"BpSys", 120}, {"BpDia", 0}}},
        {"zeroes", {{"Pulse", 0}, {"SpO2", 0}, {"TempC", 0.0}, {"WeightKg", 0.0}}},
        {"negative", {{"TempC", -1.0}}},
    };
    int day = 1;
    // Each case gets its own day, so no two visits share a date and their order is definite.
    for (const Case& c : cases) visit(c.id, day++, c.values);
    PatientSummary s = load();
    EXPECT_TRUE(s.bpSys.isEmpty());
    EXPECT_TRUE(s.bpDia.isEmpty());
    EXPECT_TRUE(s.pulse.isEmpty());
    EXPECT_TRUE(s.temp.isEmpty());
    EXPECT_EQ(s.vitalVisits, 0);
    EXPECT_FALSE(s.vitalsAt());

    visit("full", 10, {{"BpSys", 130}, {"BpDia", 85}, {"Pulse", 72}, {"SpO2", 98}, {"TempC", 37.2}});
    // A pulse alone is enough to make this a visit with vitals. It moves vitalsAt to now, while
    // the blood pressure still comes from the visit ten days back.
    visit("pulse", 0, {{"Pulse", 80}});
    s = load();
    EXPECT_EQ(s.bpSys.values(), QList<double>({130}));
    EXPECT_EQ(s.bpDia.values(), QList<double>({85}));
    EXPECT_EQ(s.pulse.values(), QList<double>({72, 80}));
    EXPECT_EQ(s.spo2.values(), QList<double>({98}));
    EXPECT_EQ(s.temp.values(), QList<double>({37.2}));
    // Six visits are stored by now, but just "full" and "pulse" hold a usable reading.
    EXPECT_EQ(s.vitalVisits, 2);
    EXPECT_EQ(s.vitalsAt(), kSummaryNow);
}

TEST_F(PatientSummaryTest, BodyMassIndexTakesTheNewestWeightAndTheNewestHeight) {
    visit("h", 3, {{"HeightCm", 170}, {"WeightKg", 90}});
    // A height of zero is newer than the 170 but must not replace it.
    visit("h0", 2, {{"HeightCm", 0.0}});
    visit("w", 1, {{"WeightKg", 72}});
    PatientSummary s = load();
    EXPECT_EQ(s.heightCm, 170);
    // 72 / (1.7 * 1.7) is about 24.91. The older weight of 90 would give about 31.14.
    EXPECT_NEAR(s.bmi(), 24.91, 0.005);

    // Weight and height are picked separately: this visit has no weight, so its 180 is combined
    // with the 72 from the day before.
    visit("newerHeight", 0, {{"HeightCm", 180}});
    s = load();
    EXPECT_EQ(s.heightCm, 180);
    EXPECT_NEAR(s.bmi(), 72 / (1.8 * 1.8), 1e-9);
}

TEST_F(PatientSummaryTest, WithoutHeightTheIndexIsZero) {
    visit("w", 1, {{"WeightKg", 72}});
    // Zero stands for "no index", so callers get a plain number instead of a division by a missing
    // height.
    EXPECT_EQ(load().bmi(), 0);
}

TEST_F(PatientSummaryTest, DuesAddOpenVisitsFromTheOldestAndOpenTickets) {
    visit("older", 5, {{"ChargesJson", summaryCharges(10.25)}});
    visit("paid", 4, {{"ChargesJson", summaryCharges(30)}, {"Paid", 30}});
    // Paying 9 on a charge of 5 leaves nothing owed. Were the extra 4 taken as credit, the total
    // below would be 10.75.
    visit("overpaid", 3, {{"ChargesJson", summaryCharges(5)}, {"Paid", 9}});
    // With a bill on the visit the amount comes from BillTotal, although the charges are empty: 20
    // - 15.5 = 4.5.
    visit("newer", 2, {{"BillIid", 12}, {"BillTotal", 20}, {"Paid", 15.5}});
    PatientSummary s = load();
    // 10.25 from "older" plus 4.5 from "newer"; the paid and overpaid visits add nothing.
    EXPECT_DOUBLE_EQ(s.due, 14.75);
    ASSERT_TRUE(s.oldestDue);
    EXPECT_EQ(s.oldestDue->Id, "older");

    // Department tickets owe as the clinic's dues count them; no-shows and cancelled ones owe nothing.
    appt("lab", kSummaryNow.addDays(-2), 3, {{"DeptId", "lab"}, {"ChargesJson", summaryCharges(8)}});
    appt("noShow", kSummaryNow.addDays(-2), 4, {{"DeptId", "lab"}, {"ChargesJson", summaryCharges(100)}});
    appt("cancelled", kSummaryNow.addDays(-2), 5, {{"DeptId", "lab"}, {"ChargesJson", summaryCharges(100)}});
    appt("book", kSummaryNow.addDays(-2), 3, {{"ChargesJson", summaryCharges(100)}});  // not a ticket
    s = load();
    // The earlier 14.75 plus 8 for the lab ticket.
    EXPECT_DOUBLE_EQ(s.due, 22.75);
    EXPECT_EQ(s.oldestDue->Id, "older");
    // The no-show and the cancelled ticket are still listed although they owe nothing; the booking
    // without a department is not.
    ASSERT_EQ(s.tickets.size(), 3);
    // All rows here belong to p1, so the clinic's total has to equal this patient's due. This
    // keeps the two calculations in step.
    EXPECT_DOUBLE_EQ(run(MedStore::clinicDue(slug)).first, s.due);
}

TEST_F(PatientSummaryTest, VisitsBeyondTheNewest200DoNotCount) {
    for (int i = 0; i < 200; ++i) visit(QStringLiteral("v%1").arg(i), i + 1);
    // The 200 visits above lie 1 to 200 days back, which makes this one number 201. Its weight and
    // its unpaid 40 must both disappear with it.
    visit("ancient", 400, {{"WeightKg", 60}, {"ChargesJson", summaryCharges(40)}});
    const PatientSummary s = load();
    EXPECT_EQ(s.visits.size(), 200);
    EXPECT_TRUE(s.weight.isEmpty());
    EXPECT_EQ(s.due, 0);
    EXPECT_FALSE(s.oldestDue);
}

TEST_F(PatientSummaryTest, UpcomingAreOpenAppointmentsFromTodayAtMostThirty) {
    const QDateTime midnight(kSummaryNow.date(), QTime(0, 0));
    // Ten hours before the set time, yet still upcoming, because the limit is the start of the day
    // and not the present moment.
    appt("today", midnight, 1);
    // Its status is open, so just the one second before midnight keeps it out.
    appt("yesterday", midnight.addSecs(-1), 0);
    appt("done", midnight.addDays(1), 3);
    appt("noShow", midnight.addDays(1), 4);
    appt("cancelled", midnight.addDays(1), 5);
    appt("called", midnight.addDays(2), 2, {{"DeptId", "lab"}});
    PatientSummary s = load();
    QStringList ids;
    for (const MedAppt& a : s.upcoming) ids << a.Id;
    EXPECT_EQ(ids, QStringList({"today", "called"}));

    for (int i = 0; i < 30; ++i) appt(QStringLiteral("a%1").arg(i), midnight.addDays(3 + i), 0);
    s = load();
    EXPECT_EQ(s.upcoming.size(), 30);
    // "today" and "called" take two of the thirty places, leaving 28 for a0 to a27; a28 and a29
    // are cut.
    EXPECT_EQ(s.upcoming.last().Id, "a27");
}

TEST_F(PatientSummaryTest, TicketsResultsAttachmentsAndLabSeriesComeAlong) {
    appt("t1", kSummaryNow.addDays(-3), 3, {{"DeptId", "lab"}});
    appt("t2", kSummaryNow.addDays(-1), 3, {{"DeptId", "lab"}});
    insertRow(*db, "MedResult",
              {{"Id", "r1"},
               {"Scope", slug},
               {"ApptId", "t1"},
               {"PatientId", "p1"},
               {"DeptId", "lab"},
               {"Text", "Hb 12"},
               {"CreatedBy", "sara"},
               {"CreatedByName", "Sara"},
               {"Lab", R"({"v":[{"id":"hb","n":"Hb","v":"12"}],"note":""})"},
               {"CreatedAt", format::iso(kSummaryNow.addDays(-3))}});
    insertRow(*db, "MedAttachment",
              {{"Id", "f1"},
               {"Scope", slug},
               {"PatientId", "p1"},
               {"Kind", "photo"},
               {"Caption", "x"},
               {"Removed", 0},
               {"TakenAt", format::iso(kSummaryNow)}});
    // Differs from f1 in its id and the Removed flag alone, so the flag is what keeps it out of
    // the list.
    insertRow(*db, "MedAttachment",
              {{"Id", "f2"},
               {"Scope", slug},
               {"PatientId", "p1"},
               {"Kind", "photo"},
               {"Caption", "x"},
               {"Removed", 1},
               {"TakenAt", format::iso(kSummaryNow)}});
    const PatientSummary s = load();
    ASSERT_EQ(s.tickets.size(), 2);
    EXPECT_EQ(s.tickets[0].Id, "t2");
    // The set holds appointment ids, not result ids: r1 belongs to t1, and t2 has no result.
    EXPECT_EQ(s.withResult, QSet<QString>({"t1"}));
    ASSERT_EQ(s.attachments.size(), 1);
    EXPECT_EQ(s.attachments[0].Id, "f1");
    ASSERT_EQ(s.labs.size(), 1);
    EXPECT_EQ(s.labs[0].latest.id, "hb");
}

TEST_F(PatientSummaryTest, AFailedReadFailsTheWholeLoad) {
    // With its table gone the attachment read fails. The load has to throw rather than return a
    // summary that looks complete but lacks a part.
    run(db->exec("DROP TABLE MedAttachment"));
    EXPECT_ANY_THROW(run(PatientSummary::load("p1")));
}

}  // namespace
