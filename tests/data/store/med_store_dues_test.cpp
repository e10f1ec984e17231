/*
 * Checks what the store works out from visits, tickets and patients: dues and debtors, follow-ups,
 * service use, prescriptions and a patient's visits. Rows go into the tables directly, dated as
 * offsets from a fixed clock, and the answer of a store read is then compared with sums done by
 * hand. The money and service reads keep their results between calls, so some tests also count
 * queries to tell a kept answer from a new computation. The maps behind the dues are shared and
 * hold the last computed clinic, which makes the order of calls matter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/store/med_store_internal.h"

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"

using testing_support::run;

namespace {

// The fixed present that the day offsets count from. At 10:00 it lies an hour after the default
// time of day(), so day(0) is already past.
const QDateTime kMedStoreDuesNow(QDate(2026, 3, 10), QTime(10, 0));

// Gives the text form the date columns are filled with. For example, day(-1) is 9 March 2026 at
// 09:00.
QString day(int offset, int hour = 9, int minute = 0) {
    return format::iso(QDateTime(kMedStoreDuesNow.date().addDays(offset), QTime(hour, minute)));
}

// Builds a list of one charge line. The price comes first, then the service and the quantity:
// charges(1, 7, 3) is three of service 7 at 1 each.
QString charges(double price, long long srv = 1, double qty = 1) {
    OJson line = {{"SrvId", srv}, {"Text", "Service"}, {"Qty", qty}, {"Price", price}, {"Discount", 0.0}};
    return jsontext::dump(OJson::array({line}));
}

// Goes through MedRx and its toJson, so the stored text follows the record's own format and does
// not repeat it by hand.
QString rxJson(const QList<std::pair<QString, QString>>& lines) {
    MedRx rx("rx");
    for (const auto& [drug, strength] : lines) {
        MedRxLine l;
        l.Drug = drug;
        l.Strength = strength;
        rx.Lines.append(l);
    }
    return jsontext::dump(rx.toJson());
}

class MedStoreDues : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        // Set after the base set-up and read by the code that asks what today is; without it the
        // windows below would shift with the real date.
        Clock::setSource([] { return kMedStoreDuesNow; });
    }
    void TearDown() override {
        // The source is set through a static call, so it would outlast this test and freeze the
        // time for those that follow.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // Without other values this is a visit of yesterday that is not cancelled and has nothing to
    // charge, so a test names only the columns it is about.
    void visit(const QString& id, const QString& patient, const QVariantMap& values) {
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"PatientId", patient},
                      {"DoctorName", "Dr Omar"},
                      {"VisitDate", day(-1)},
                      {"CreatedAt", day(-1)},
                      {"UpdatedAt", day(-1)},
                      {"TemplateJson", "{}"},
                      {"DxJson", "[]"},
                      {"ChargesJson", "[]"},
                      {"Status", 1}};
        // Runs after the defaults because inserting an existing key replaces its value. That is
        // how a case can change even the scope or the status.
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedVisit", v);
    }
    // The defaults describe a department ticket that counts towards the dues once it has charges.
    // The patient is a QVariant so that a walk-in can be stored with a null one.
    void ticket(const QString& id, const QVariant& patient, const QVariantMap& values) {
        QVariantMap v{{"Id", id},           {"Scope", slug},      {"PatientId", patient},
                      {"PatientName", "P"}, {"StartAt", day(-1)}, {"DeptId", "lab"},
                      {"Kind", "exam"},     {"Status", 3},        {"ChargesJson", "[]"}};
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedAppt", v);
    }
    void patient(const QString& id, const QString& name, const QVariantMap& values = {}) {
        QVariantMap v{{"Id", id}, {"Scope", slug}, {"Name", name}, {"FileNo", 0}};
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedPatient", v);
    }
    // Counts by the difference of a running counter, so queries made earlier do not matter. The
    // work has to finish its reads before it returns, which run sees to.
    int queriesOf(const std::function<void()>& work) {
        const int before = db->queries();
        work();
        return db->queries() - before;
    }
};

TEST_F(MedStoreDues, WhatOneVisitOwes) {
    struct Case {
        const char* what;
        QVariantMap columns;
        double due;
    };
    const QString fifty = charges(50);
    // The first two cases mark the rounding limit: 0.003 left is under half a cent and counts as
    // settled, 0.01 does not. A negative estimate means there is none, so the full 50 is due,
    // whereas an estimate of 0 means nothing is. Once there is a bill, its total of 40 beats both
    // the charges of 50 and the estimate of 10.
    const Case cases[] = {
        {"billed, a crumb left", {{"BillIid", 7}, {"BillTotal", 100.0}, {"Paid", 99.997}}, 0},
        {"billed, a cent left", {{"BillIid", 7}, {"BillTotal", 100.0}, {"Paid", 99.99}}, 0.01},
        {"insured estimate", {{"ChargesJson", fifty}, {"PayEst", 10.0}}, 10},
        {"no estimate", {{"ChargesJson", fifty}, {"PayEst", -1.0}}, 50},
        {"all covered", {{"ChargesJson", fifty}, {"PayEst", 0.0}}, 0},
        {"pending payment", {{"ChargesJson", fifty}, {"PayEst", -1.0}, {"PendingPaid", 20.0}}, 30},
        {"billed with pending",
         {{"BillIid", 7}, {"BillTotal", 100.0}, {"Paid", 20.0}, {"PendingPaid", 30.0}},
         50},
        {"bill total wins",
         {{"BillIid", 7}, {"BillTotal", 40.0}, {"ChargesJson", fifty}, {"PayEst", 10.0}},
         40},
        {"cancelled", {{"ChargesJson", fifty}, {"Status", 2}}, 0},
        {"no charges", {{"PayEst", 10.0}}, 0},
        {"damaged charges", {{"ChargesJson", "[{\"Price\": "}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case lives in a clinic of its own, so the clinic's total is the due of that one
        // visit and earlier cases cannot add to it.
        const QString s = QStringLiteral("case-%1").arg(++n);
        QVariantMap columns = c.columns;
        columns.insert("Scope", s);
        visit(s, "p1", columns);
        const auto [total, debtors] = run(MedStore::clinicDue(s));
        EXPECT_DOUBLE_EQ(total, c.due) << c.what;
        // A patient whose items come to nothing must not be counted as a debtor either.
        EXPECT_EQ(debtors, c.due > 0 ? 1 : 0) << c.what;
    }
}

TEST_F(MedStoreDues, OnlyOpenDepartmentTicketsOfPatientsOwe) {
    const QString ten = charges(10);
    ticket("done", "p1", {{"ChargesJson", ten}});
    ticket("booked", "p2", {{"ChargesJson", ten}, {"Status", 0}});
    // Statuses 4 and 5 leave a ticket out of the dues, while 0 and 3 keep it in.
    ticket("noshow", "p3", {{"ChargesJson", ten}, {"Status", 4}});
    ticket("cancelled", "p4", {{"ChargesJson", ten}, {"Status", 5}});
    ticket("clinic", "p5", {{"ChargesJson", ten}, {"DeptId", ""}});
    // A null patient leaves nobody to owe the amount, so it must not slip into the clinic's total.
    ticket("walk-in", QVariant(), {{"ChargesJson", ten}});
    ticket("elsewhere", "p6", {{"ChargesJson", ten}, {"Scope", "clinic-b"}});
    EXPECT_EQ(run(MedStore::clinicDue(slug)), (std::pair<double, int>(20, 2)));
    // Takes no clinic and shows what the clinicDue call before it left behind, so it has to come
    // after that call.
    EXPECT_EQ(med_store::_owedMap(), (QHash<QString, double>{{"p1", 10}, {"p2", 10}}));
}

TEST_F(MedStoreDues, OnePatientsItemsMakeOneDebtor) {
    patient("p1", "Rana", {{"Phone", "0944"}, {"FileNo", 31}});
    // 0.1 here and 0.2 on the ticket make 0.30000000000000004 when added as doubles. The exact
    // comparisons with 0.3 below require sums in whole cents.
    visit("v", "p1", {{"ChargesJson", charges(0.1)}, {"VisitDate", day(-2)}});
    ticket("t", "p1", {{"ChargesJson", charges(0.2)}, {"StartAt", day(-40)}});
    // A visit without a date still owes its 5. It only has no oldest date to show.
    visit("v-undated", "p2", {{"ChargesJson", charges(5)}, {"VisitDate", ""}});
    visit("v-big", "p3", {{"ChargesJson", charges(7)}});

    const auto [total, count] = run(MedStore::clinicDue(slug));
    // 0.3 + 5 + 7, from three patients with four items.
    EXPECT_DOUBLE_EQ(total, 12.3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(med_store::_owedMap().value("p1"), 0.3);

    const QList<MedDebtor> list = run(MedStore::debtors(slug));
    ASSERT_EQ(list.size(), 3);
    // The largest debt comes first: 7, then 5, then 0.3.
    EXPECT_EQ(list[0].patientId, "p3");
    EXPECT_EQ(list[1].patientId, "p2");
    EXPECT_EQ(list[1].oldestText, "");
    EXPECT_EQ(list[1].name, "");  // no patient row
    const MedDebtor& rana = list[2];
    EXPECT_EQ(rana.amount, 0.3);
    EXPECT_EQ(rana.count, 2);
    // The older of the two items is the ticket, 40 days back against 2 for the visit, so dates are
    // compared across both tables.
    EXPECT_EQ(rana.oldestText, day(-40));
    EXPECT_EQ(rana.name, "Rana");
    EXPECT_EQ(rana.phone, "0944");
    EXPECT_EQ(rana.fileNo, 31);
}

TEST_F(MedStoreDues, MoneyReadsAreCachedUntilAVisitOrTicketChanges) {
    visit("v1", "p1", {{"ChargesJson", charges(10)}});
    EXPECT_EQ(run(MedStore::clinicDue(slug)).first, 10);
    // The one query left is the version check; visits and tickets are not read again.
    EXPECT_EQ(queriesOf([&] { EXPECT_EQ(run(MedStore::clinicDue(slug)).first, 10); }), 1);

    visit("v2", "p2", {{"ChargesJson", charges(5)}});
    // The new row makes the kept answer stale: 10 + 5 from two patients.
    EXPECT_EQ(run(MedStore::clinicDue(slug)), (std::pair<double, int>(15, 2)));
    // Another clinic asked in between must not get this clinic's kept total.
    EXPECT_EQ(run(MedStore::clinicDue("clinic-b")), (std::pair<double, int>(0, 0)));
    EXPECT_TRUE(med_store::_owedMap().isEmpty());  // the maps follow the last computation
    // Computes for this clinic again and so fills the shared maps with its two patients.
    EXPECT_EQ(run(MedStore::clinicDue(slug)).first, 15);
    EXPECT_EQ(med_store::_owedMap().size(), 2);
}

TEST_F(MedStoreDues, DebtorsFollowPatientChanges) {
    patient("p1", "Rana");
    visit("v1", "p1", {{"ChargesJson", charges(10)}});
    QList<MedDebtor> first = run(MedStore::debtors(slug));
    ASSERT_EQ(first.size(), 1);
    // Changes the caller's list only. If the kept list shared this element, the next read would
    // return the changed name.
    first[0].name = "changed by the caller";
    int queries = queriesOf([&] { EXPECT_EQ(run(MedStore::debtors(slug))[0].name, "Rana"); });
    EXPECT_EQ(queries, 2);  // MoneyVer and PatVer

    // A plain SQL update, made without the store's own save, must still be noticed, and so must a
    // change that touches no money at all.
    run(db->exec("UPDATE MedPatient SET Name = 'Rana K' WHERE Id = 'p1'"));
    EXPECT_EQ(run(MedStore::debtors(slug))[0].name, "Rana K");
    // The payment covers the whole 10, so the patient leaves the list and does not stay on it with
    // 0.
    run(db->exec("UPDATE MedVisit SET Paid = 10 WHERE Id = 'v1'"));
    EXPECT_TRUE(run(MedStore::debtors(slug)).isEmpty());
}

// Up to 300 debtors are looked up by id; from 301 on the clinic's whole patient list is read
// instead. The two counts sit on either side of that limit.
TEST_F(MedStoreDues, ManyDebtorsReadTheWholePatientListOnce) {
    // The debtor whose patient row sits under another clinic shows which read was made.
    const auto make = [&](int count) {
        QList<SqlStep> steps;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            // Only the first patient belongs to another clinic. The visits are all in this clinic,
            // so that patient is a debtor here in both runs.
            const QString scope = i == 0 ? QStringLiteral("clinic-z") : QString(slug);
            steps.append(
                {"INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, Gender, "
                 "Phone, Phone2, Country, City, Region, Address, BloodType, GuardianRelation, IsDeceased, "
                 "Notes, RegistryState, CreatedAt, UpdatedAt, ServerStamp, Dirty, SafetyJson) VALUES (?, "
                 "?, ?, ?, '', '', '', 0, '', '', '', '', '', '', '', '', 0, '', 0, '', '', 0, 0, '[]')",
                 QVariantList{id, scope, i, QStringLiteral("Name %1").arg(i)}});
            // The bill totals fall from 1000 by 1 each, so the sorted list follows the numbering
            // and element i is patient p followed by i.
            steps.append(
                {"INSERT INTO MedVisit (Id, Scope, PatientId, DoctorUid, DoctorName, VisitDate, Template, "
                 "Complaint, History, Exam, Plan, Notes, TemplateJson, Status, CancelReason, Version, "
                 "CreatedAt, UpdatedAt, ServerStamp, Dirty, DxJson, RxJson, ChargesJson, BillIid, "
                 "BillTotal, Paid, PendingPaid, BillQueued) VALUES (?, ?, ?, 0, '', ?, '', '', '', '', '', "
                 "'', '{}', 1, '', 0, '', '', 0, 0, '[]', '', '[]', 1, ?, 0, 0, 0)",
                 QVariantList{QStringLiteral("v%1").arg(i), QString(slug), id, day(-1), 1000 - i}});
        }
        run(db->runBatch(steps));
    };
    make(300);
    QList<MedDebtor> list = run(MedStore::debtors(slug));
    ASSERT_EQ(list.size(), 300);
    EXPECT_EQ(list[0].patientId, "p0");
    EXPECT_EQ(list[0].name, "Name 0");  // read by id, whatever its clinic
    EXPECT_EQ(list[299].fileNo, 299);

    // Both tables are emptied because the second run uses the same ids again.
    run(db->exec("DELETE FROM MedVisit"));
    run(db->exec("DELETE FROM MedPatient"));
    make(301);
    // The count also shows that the patients come in a single read and not one by one or in
    // blocks.
    int queries = queriesOf([&] { list = run(MedStore::debtors(slug)); });
    ASSERT_EQ(list.size(), 301);
    EXPECT_EQ(list[0].name, "");  // only the clinic's own patients were read
    EXPECT_EQ(list[1].name, "Name 1");
    EXPECT_EQ(list[300].name, "Name 300");
    EXPECT_EQ(queries, 5);  // MoneyVer, visits, tickets, PatVer, patients
}

// A file number that is not a number has to stop the read with an error and not appear as 0, which
// would look like a patient without one.
TEST_F(MedStoreDues, ADamagedFileNumberFailsTheDebtorsRead) {
    patient("p1", "Rana");
    // SQLite keeps text that it cannot convert in a number column as text, so the damaged value
    // really is stored.
    run(db->exec("UPDATE MedPatient SET FileNo = 'x' WHERE Id = 'p1'"));
    visit("v1", "p1", {{"ChargesJson", charges(10)}});
    EXPECT_THROW(run(MedStore::debtors(slug)), RowError);
}

// The window goes by whole days, from 30 back to 7 ahead. The edge cases take the extreme times of
// those days: 00:00 on day -30 and 23:59 on day 7 are in, one day further is out.
TEST_F(MedStoreDues, FollowUpsOfTheWindowWithoutLaterCare) {
    struct Case {
        const char* id;
        QString followUp;
        bool listed;
    };
    const Case cases[] = {{"d-30", day(-30, 0), true},
                          {"d-31", day(-31, 23, 59), false},
                          {"d+7", day(7, 23, 59), true},
                          {"d+8", day(8, 0), false},
                          {"today", day(0, 8), true}};
    for (const Case& c : cases) {
        patient(QStringLiteral("p-") + c.id, c.id, {{"Phone", "09"}, {"FileNo", 4}});
        // The visit lies 60 days back, before the window, which shows that the follow-up date
        // decides and not the visit date.
        visit(c.id, QStringLiteral("p-") + c.id, {{"FollowUp", c.followUp}, {"VisitDate", day(-60)}});
    }
    patient("p-later", "later");
    visit("later", "p-later", {{"FollowUp", day(1)}, {"VisitDate", day(-20)}});
    // A visit after the one that asked for the follow-up means the patient has been seen, so no
    // reminder is due.
    visit("later-2", "p-later", {{"VisitDate", day(-10)}});
    patient("p-cancelled-later", "cancelled later");
    visit("cancelled-later", "p-cancelled-later", {{"FollowUp", day(2)}, {"VisitDate", day(-20)}});
    // A cancelled later visit is no care given, so this patient stays on the list.
    visit("cancelled-later-2", "p-cancelled-later", {{"VisitDate", day(-10)}, {"Status", 2}});
    patient("p-booked", "booked");
    visit("booked", "p-booked", {{"FollowUp", day(3)}, {"VisitDate", day(-20)}});
    // A waiting appointment without a department settles the follow-up, since the patient is
    // already booked.
    ticket("booked-appt", "p-booked", {{"DeptId", ""}, {"Status", 0}, {"StartAt", day(4)}});
    patient("p-ticket", "ticket");
    visit("ticket", "p-ticket", {{"FollowUp", day(4)}, {"VisitDate", day(-20)}});
    // None of these three tickets settles it: the first belongs to a department, the second is no
    // longer waiting, and the third lies before the visit that asked for the follow-up.
    ticket("lab-ticket", "p-ticket", {{"Status", 0}, {"StartAt", day(4)}});
    ticket("done-appt", "p-ticket", {{"DeptId", ""}, {"Status", 3}, {"StartAt", day(-1)}});
    ticket("old-appt", "p-ticket", {{"DeptId", ""}, {"Status", 0}, {"StartAt", day(-25)}});
    // There is no patient row to give a name or phone, so the visit is left out although its date
    // fits.
    visit("orphan", "nobody", {{"FollowUp", day(1)}});
    patient("p-cancelled", "cancelled");
    visit("cancelled", "p-cancelled", {{"FollowUp", day(1)}, {"Status", 2}});
    patient("p-far", "far", {{"Scope", "clinic-b"}});
    visit("far", "p-far", {{"FollowUp", day(1)}, {"Scope", "clinic-b"}});

    const QList<FollowUp> due = run(MedStore::followUpsDue(slug));
    QStringList ids;
    for (const FollowUp& f : due) ids << f.visitId;
    // Sorted by follow-up date: days -30, 0, 2, 4 and 7. The order of insertion differs, so it
    // cannot pass by chance.
    EXPECT_EQ(ids, QStringList({"d-30", "today", "cancelled-later", "ticket", "d+7"}));
    const FollowUp& first = due.first();
    EXPECT_EQ(first.patientId, "p-d-30");
    EXPECT_EQ(first.name, "d-30");
    EXPECT_EQ(first.phone, "09");
    EXPECT_EQ(first.fileNo, 4);
    EXPECT_EQ(first.doctorName, "Dr Omar");
    EXPECT_EQ(format::iso(first.visitDate), day(-60));
    EXPECT_EQ(format::iso(first.followUp), day(-30, 0));
}

// Service 5 comes to 6: the fraction of 2.5 is rounded up, and a quantity of zero, below zero or
// absent counts as one. Service 7 gets 1 from the id 7.9, whose fraction is cut off, and 3 from
// the finished ticket.
TEST_F(MedStoreDues, ServiceUseCountsQuantities) {
    const QString lines =
        R"([{"SrvId":5,"Qty":2.5},{"SrvId":5,"Qty":0},{"SrvId":5,"Qty":-1},{"SrvId":5},{"SrvId":0,"Qty":4},)"
        R"({"Text":"free"},"odd",{"SrvId":7.9,"Qty":1}])";
    visit("v1", "p1", {{"ChargesJson", lines}, {"VisitDate", day(-5)}});
    // The total of 1 for service 8 fits a reading that stops at the first line of a wrong type:
    // one line counts here before the id given as text, and none in the next visit, whose first
    // line has a quantity given as text.
    visit("v-broken", "p1", {{"ChargesJson", R"([{"SrvId":8},{"SrvId":"9"},{"SrvId":8}])"}});
    visit("v-bad-qty", "p1", {{"ChargesJson", R"([{"SrvId":8,"Qty":"2"},{"SrvId":8}])"}});
    visit("v-not-json", "p1", {{"ChargesJson", "[{"}});
    visit("v-cancelled", "p1", {{"ChargesJson", charges(1, 9)}, {"Status", 2}});
    // Service 9 marks rows that must not count. This one is a day before the start date, and the
    // others are cancelled, missed or without a department.
    visit("v-old", "p1", {{"ChargesJson", charges(1, 9)}, {"VisitDate", day(-11)}});
    // Exactly midnight of the start date, so the first day is included from its first moment.
    ticket("t-done", "p1", {{"ChargesJson", charges(1, 7, 3)}, {"StartAt", day(-10, 0)}});
    ticket("t-noshow", "p1", {{"ChargesJson", charges(1, 9)}, {"Status", 4}});
    ticket("t-clinic", "p1", {{"ChargesJson", charges(1, 9)}, {"DeptId", ""}});

    const QDate since = kMedStoreDuesNow.date().addDays(-10);
    const QHash<long long, long long> use = run(MedStore::serviceUse(slug, since));
    EXPECT_EQ(use, (QHash<long long, long long>{{5, 6}, {7, 4}, {8, 1}}));

    EXPECT_EQ(queriesOf([&] { EXPECT_EQ(run(MedStore::serviceUse(slug, since)), use); }), 1);
    // The start date belongs to what the kept answer is for. One day earlier brings in the visit
    // of day -11, so service 9 appears once.
    EXPECT_EQ(run(MedStore::serviceUse(slug, since.addDays(-1))).value(9), 1);
    ticket("t-new", "p1", {{"ChargesJson", charges(1, 7)}});
    // The new ticket adds 1 to the 4 kept before, so service use is refreshed by a ticket change
    // just as the dues are.
    EXPECT_EQ(run(MedStore::serviceUse(slug, since)).value(7), 5);
}

// Server numbers past every range count as their defaults, and huge quantities never wrap the count.
TEST_F(MedStoreDues, ServiceUseOfNumbersPastTheirRange) {
    // A quantity of 1e300 or -1e300 falls back to one. The ids 1e300 and 18446744073709551615 do
    // not fit a signed 64-bit number and count as no service.
    visit(
        "v1", "p1",
        {{"ChargesJson", R"([{"SrvId":5,"Qty":1e300},{"SrvId":1e300,"Qty":1},{"SrvId":18446744073709551615},)"
                         R"({"SrvId":6,"Qty":9e18},{"SrvId":6,"Qty":9e18},{"SrvId":7,"Qty":-1e300}])"},
         {"VisitDate", day(-1)}});
    const QHash<long long, long long> use =
        run(MedStore::serviceUse(slug, kMedStoreDuesNow.date().addDays(-10)));
    // Service 6 would reach 1.8e19, above the largest long long of about 9.22e18, so the count
    // stops at that limit; wrapping would make it negative.
    EXPECT_EQ(use, (QHash<long long, long long>{{5, 1}, {6, std::numeric_limits<long long>::max()}, {7, 1}}));
}

TEST_F(MedStoreDues, LastPrescriptionLeavesOutTheOpenAndCancelledVisits) {
    visit("old", "p1", {{"RxJson", rxJson({{"Amoxicillin", "500 mg"}})}, {"VisitDate", day(-30)}});
    visit("cancelled", "p1",
          {{"RxJson", rxJson({{"Cancelled", ""}})}, {"VisitDate", day(-20)}, {"Status", 2}});
    visit("no-rx", "p1", {{"VisitDate", day(-10)}});
    visit("open", "p1", {{"RxJson", rxJson({{"Open", ""}})}, {"VisitDate", day(0)}});
    visit("other", "p2", {{"RxJson", rxJson({{"Other", ""}})}, {"VisitDate", day(0)}});
    // Leaving out the open visit, the search goes back past day -10, which has no prescription,
    // and day -20, which is cancelled, to day -30.
    const auto rx = run(MedStore::lastRx("p1", "open"));
    ASSERT_TRUE(rx.has_value());
    ASSERT_EQ(rx->Lines.size(), 1);
    EXPECT_EQ(rx->Lines[0].Drug, "Amoxicillin");
    // With no visit to leave out, today's prescription is the latest.
    EXPECT_EQ(run(MedStore::lastRx("p1", ""))->Lines[0].Drug, "Open");
    EXPECT_FALSE(run(MedStore::lastRx("p3", "")).has_value());
}

TEST_F(MedStoreDues, RecentDrugsByUse) {
    visit("v1", "p1",
          {{"RxJson", rxJson({{"Paracetamol", "500 mg"}, {"Ibuprofen", "400"}})}, {"VisitDate", day(-3)}});
    // A cancelled visit still counts as use here, unlike for the last prescription. Differences of
    // case in drug and strength do not make a new entry.
    visit("v2", "p2",
          {{"RxJson", rxJson({{"PARACETAMOL", "500 MG"}, {"Ibuprofen", "200"}})},
           {"VisitDate", day(-2)},
           {"Status", 2}});
    visit("v3", "p3", {{"RxJson", rxJson({{"paracetamol", "500 mg"}})}, {"VisitDate", day(-1)}});
    visit("v4", "p4", {{"RxJson", rxJson({{"Ibuprofen", "400"}})}, {"VisitDate", day(-4)}});
    visit("v5", "p5", {{"RxJson", rxJson({{"Elsewhere", ""}})}, {"Scope", "clinic-b"}});
    // Drug and strength together form one entry: paracetamol has three uses, ibuprofen 400 has two
    // and ibuprofen 200 has one. The other clinic's drug is absent.
    const QList<MedRxLine> lines = run(MedStore::recentDrugs(slug));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Drug, "paracetamol");  // three uses, kept from the newest visit
    EXPECT_EQ(lines[1].Strength, "400");
    EXPECT_EQ(lines[2].Strength, "200");

    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 45; ++i) many.append({QStringLiteral("Drug %1").arg(i), ""});
    visit("v6", "p6", {{"RxJson", rxJson(many)}});
    // 45 new drugs and the 3 from before make 48 entries, cut to the first 40.
    EXPECT_EQ(run(MedStore::recentDrugs(slug)).size(), 40);
}

TEST_F(MedStoreDues, VisitsOfAPatientNewestFirst) {
    QList<SqlStep> steps;
    // Visit i lies i days back. Odd ones belong to another clinic and every third is cancelled, so
    // any filter on clinic or status would change the numbers below.
    for (int i = 0; i < 205; ++i) {
        steps.append(
            {"INSERT INTO MedVisit (Id, Scope, PatientId, DoctorUid, DoctorName, VisitDate, Template, "
             "Complaint, History, Exam, Plan, Notes, TemplateJson, Status, CancelReason, Version, "
             "CreatedAt, UpdatedAt, ServerStamp, Dirty, DxJson, RxJson, ChargesJson, BillIid, "
             "BillTotal, Paid, PendingPaid, BillQueued) VALUES (?, ?, 'p1', 0, '', ?, '', '', '', '', '', "
             "'', '{}', ?, '', 0, ?, ?, 0, 0, '[]', '', '[]', 0, 0, 0, 0, 0)",
             QVariantList{QStringLiteral("v%1").arg(i), i % 2 ? "clinic-b" : slug, day(-i), i % 3 ? 1 : 2,
                          day(-i), day(-i)}});
    }
    run(db->runBatch(steps));
    const QList<MedVisit> all = run(MedStore::visitsForPatient("p1"));
    // Without a limit given, the list ends at 200, which leaves the five oldest, v200 to v204,
    // out.
    ASSERT_EQ(all.size(), 200);
    EXPECT_EQ(all.first().Id, "v0");  // cancelled ones included
    EXPECT_EQ(all.last().Id, "v199");
    const QList<MedVisit> three = run(MedStore::visitsForPatient("p1", 3));
    ASSERT_EQ(three.size(), 3);
    // v1 of the other clinic is among the three, so a patient's visits are gathered across
    // clinics.
    EXPECT_EQ(three[2].Id, "v2");
    EXPECT_TRUE(run(MedStore::visitsForPatient("p2")).isEmpty());
}

TEST_F(MedStoreDues, DueOfARowReadsNullsAsNothing) {
    QHash<QString, double> memo;
    // No bill and no estimate in the row: the due is the charges, 12.5 x 2 = 25. The sum is kept
    // in the memo handed in, which therefore holds one entry afterwards.
    EXPECT_EQ(med_store::_dueOf({{"ChargesJson", charges(12.5, 1, 2)}}, memo), 25);
    EXPECT_EQ(memo.size(), 1);
    // A row with a bill id but no total owes nothing; the absent column is read as 0 and is no
    // error.
    EXPECT_EQ(med_store::_dueOf({{"BillIid", 3}}, memo), 0);
    EXPECT_EQ(med_store::_dueOf({{"BillIid", 3}, {"BillTotal", 9.0}, {"Paid", QVariant()}}, memo), 9);
    // Text in a money column is refused even though it looks like a number, since only null and
    // absent values may pass as 0.
    EXPECT_THROW(med_store::_dueOf({{"BillIid", 3}, {"BillTotal", "9"}}, memo), RowError);
}

}  // namespace
