/*
 * Checks how appointments are saved to and read from the local store: the department, queue number
 * and estimate filled in by a save, its outbox payload, lookups over days, and the day list kept
 * in memory. Rows arrive by two routes: saved() goes through MedStore::saveAppt and so gets the
 * numbering and the outbox entry, while stored() writes the columns directly. Clinic settings are
 * edited through med() and followed by applyMed() before the save that relies on them. The clock
 * source and the TZ variable belong to the whole process, so tests that change them have to put
 * them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "data/store/med_store_internal.h"

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/bill_samples.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"

using testing_support::run;

namespace {

// A fixed day keeps the expected texts and the day boundaries independent of the date on which the
// tests run.
const QDate kDay(2026, 3, 10);

// Without a zone argument QDateTime takes the process's local time, the form in which the tests
// expect StartAt back.
QDateTime at(int hour, int minute = 0, const QDate& day = kDay) {
    return QDateTime(day, QTime(hour, minute));
}

// The patient's id and name are derived from the appointment's id, so a payload or description can
// be traced to its record. An empty id leaves it to saveAppt() to assign one.
MedAppt appt(const QString& id, int status, const QDateTime& start, const QString& deptId = {}) {
    MedAppt a;
    a.Id = id;
    a.PatientId = QStringLiteral("p-") + id;
    a.PatientName = QStringLiteral("Patient ") + id;
    a.Phone = QStringLiteral("0999");
    a.DoctorUser = QStringLiteral("omar");
    a.DoctorName = QStringLiteral("Dr Omar");
    a.StartAt = start;
    a.Status = status;
    a.DeptId = deptId;
    return a;
}

// The id doubles as the name. In these tests a department of kind 1 lets charges into the payload
// and one of kind 0 does not.
MedDeptItem dept(const QString& id, int kind) {
    MedDeptItem d;
    d.id = id;
    d.name = id;
    d.kind = kind;
    return d;
}

// Keeps the order of the list, so comparing its result checks the sorting as well as the
// selection.
QStringList idsOf(const QList<MedAppt>& list) {
    QStringList out;
    for (const MedAppt& a : list) out << a.Id;
    return out;
}

class MedStoreAppts : public MedStoreTest {
  protected:
    // A source left in place would hand its fixed time to the tests that follow, so it is removed
    // before the base class cleans up.
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // saveAppt() fills in the record it is given. Here that is the parameter's copy, so the
    // caller's record stays as it was and only the returned one carries the new numbers.
    MedAppt saved(MedAppt a) {
        run(MedStore::saveAppt(a));
        return a;
    }
    // A row written straight into the table, as the server's merge would leave it.
    void stored(const QString& id, const QVariantMap& values) {
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"PatientName", "P"},
                      {"Phone", ""},
                      {"DoctorUser", "omar"},
                      {"DoctorName", "Dr Omar"},
                      {"StartAt", format::iso(at(9))},
                      {"DurationMin", 15},
                      {"Kind", "exam"},
                      {"Status", 0}};
        // insert() replaces the value of an existing key, so what the test passes wins over the
        // defaults above. Columns in neither set are left to the table.
        for (auto it = values.begin(); it != values.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedAppt", v);
    }
};

TEST_F(MedStoreAppts, SaveFillsIdScopeAndDirtyAndWritesTheRow) {
    MedAppt a = appt({}, 0, at(10, 30));
    run(MedStore::saveAppt(a));
    // The empty id was replaced by a new one in the 36-character form of a UUID, without braces.
    EXPECT_EQ(a.Id.size(), 36);
    EXPECT_EQ(a.Scope, slug);
    EXPECT_TRUE(a.Dirty);
    const auto back = run(MedStore::getAppt(a.Id));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Scope, slug);
    EXPECT_EQ(back->StartAt, at(10, 30));
    EXPECT_TRUE(back->Dirty);
    EXPECT_EQ(back->LocalQueueNo, 0);  // booked: no number
}

TEST_F(MedStoreAppts, TicketTakesTheDoctorsOnlyKnownDepartment) {
    med().depts = {dept("lab", 1), dept("xray", 1)};
    // The doctors cover the ways of being attached to a department: a single one, a list of two,
    // one that is not configured ("gone"), and a list in which only xray is configured.
    med().doctors = {MedDoctorItem("lina", "Dr Lina", "", "", 0, "lab"),
                     MedDoctorItem("sami", "Dr Sami", "", "", 0, "", QStringList{"lab", "xray"}),
                     MedDoctorItem("rami", "Dr Rami", "", "", 0, "gone"),
                     MedDoctorItem("hana", "Dr Hana", "", "", 0, "", QStringList{"gone", "xray"})};
    applyMed();
    struct Case {
        const char* doctor;
        const char* given;
        const char* expected;
    };
    // LINA finds lina regardless of case. sami has two known departments, so no choice is made;
    // rami's is unknown; hana's list comes down to xray once "gone" is dropped. A department
    // already given is kept, and an unknown doctor adds none.
    const Case cases[] = {{"LINA", "", "lab"},  {"sami", "", ""},         {"rami", "", ""},
                          {"hana", "", "xray"}, {"lina", "xray", "xray"}, {"nobody", "", ""}};
    int n = 0;
    for (const Case& c : cases) {
        MedAppt a = appt(QString::number(++n), 0, at(9), c.given);
        a.DoctorUser = c.doctor;
        run(MedStore::saveAppt(a));
        EXPECT_EQ(a.DeptId, c.expected) << c.doctor;
        EXPECT_EQ(value("SELECT DeptId FROM MedAppt WHERE Id = ?", {a.Id}).toString(), c.expected)
            << c.doctor;
    }
}

TEST_F(MedStoreAppts, ArrivalsAreNumberedPerDayCountingEveryStatus) {
    // The highest number of the day decides, whoever holds it: 4 from the cancelled row and 6 from
    // the no-show, so the next arrival gets 7. Skipping either status could hand out a number
    // twice.
    stored("cancelled", {{"StartAt", format::iso(at(8))}, {"Status", 5}, {"QueueNo", 4}});
    stored("noshow", {{"StartAt", format::iso(at(8, 30))}, {"Status", 4}, {"LocalQueueNo", 6}});
    // These three lie just outside the day or in another clinic. Their numbers are far higher, so
    // counting one by mistake would give 41, 51 or 61 instead of 7.
    stored("yesterday", {{"StartAt", format::iso(at(23, 0, kDay.addDays(-1)))}, {"QueueNo", 40}});
    stored("tomorrow", {{"StartAt", format::iso(at(0, 0, kDay.addDays(1)))}, {"QueueNo", 50}});
    stored("elsewhere", {{"Scope", "clinic-b"}, {"StartAt", format::iso(at(9))}, {"QueueNo", 60}});

    // 00:00 and 23:59 are the edges of the day, and both belong to it.
    EXPECT_EQ(saved(appt("a", 1, at(0, 0))).LocalQueueNo, 7);
    EXPECT_EQ(saved(appt("b", 2, at(23, 59))).LocalQueueNo, 8);
    EXPECT_EQ(saved(appt("booked", 0, at(11))).LocalQueueNo, 0);
    EXPECT_EQ(value("SELECT LocalQueueNo FROM MedAppt WHERE Id = 'b'").toLongLong(), 8);
}

TEST_F(MedStoreAppts, FirstArrivalOfADayIsNumberOne) {
    // With no earlier number on that day the count starts from nothing, and the first number is 1.
    EXPECT_EQ(saved(appt("a", 1, at(9))).LocalQueueNo, 1);
}

TEST_F(MedStoreAppts, NumbersAlreadyGivenAreKept) {
    MedAppt server = appt("server", 1, at(9));
    server.QueueNo = 12;
    MedAppt local = appt("local", 2, at(9));
    local.LocalQueueNo = 3;
    // A record that already has a server number gets no local one, and saving it a second time
    // does not change that.
    EXPECT_EQ(saved(server).LocalQueueNo, 0);
    EXPECT_EQ(saved(server).QueueNo, 12);
    EXPECT_EQ(saved(local).LocalQueueNo, 3);
    MedAppt first = saved(appt("first", 1, at(10)));
    // Server and local numbers count as one sequence: the highest of 12 and 3 is 12, so the next
    // arrival gets 13.
    EXPECT_EQ(first.LocalQueueNo, 13);
    first.Status = 2;  // called in later: the same number
    EXPECT_EQ(saved(first).LocalQueueNo, 13);
}

TEST_F(MedStoreAppts, NumberingPerDepartmentWhenTheClinicQueuesSo) {
    med().depts = {dept("lab", 1), dept("ecg", 0)};
    med().queuePerDept = true;
    applyMed();
    stored("lab-old", {{"DeptId", "lab"}, {"QueueNo", 4}, {"Status", 3}});
    stored("clinic-old", {{"QueueNo", 2}, {"Status", 5}});
    // Each department continues its own queue: lab goes from 4 to 5, ecg has no earlier ticket and
    // starts at 1, and tickets without a department form a queue of their own, going from 2 to 3.
    EXPECT_EQ(saved(appt("lab", 1, at(10), "lab")).LocalQueueNo, 5);
    EXPECT_EQ(saved(appt("ecg", 1, at(10), "ecg")).LocalQueueNo, 1);
    EXPECT_EQ(saved(appt("clinic", 1, at(10))).LocalQueueNo, 3);

    // With one queue for the clinic, all tickets of the day count together. The highest so far is
    // lab's 5, so this ecg ticket gets 6 although its own department had reached only 1.
    med().queuePerDept = false;
    applyMed();
    EXPECT_EQ(saved(appt("any", 1, at(11), "ecg")).LocalQueueNo, 6);
}

TEST_F(MedStoreAppts, TwoArrivalsSavedAtOnceGetDifferentNumbers) {
    MedAppt first = appt("first", 1, at(9));
    MedAppt second = appt("second", 1, at(9, 5));
    // Both tasks start when they are created, so the second save begins before the first has been
    // awaited. The saves write into `first` and `second`, which must therefore outlive the tasks.
    QCoro::Task<> one = MedStore::saveAppt(first);
    QCoro::Task<> two = MedStore::saveAppt(second);
    run(std::move(one));
    run(std::move(two));
    // Compared as a set because either save may come first. If finding the highest number and
    // writing the row could interleave, both would see an empty day and take 1.
    EXPECT_EQ(QSet<long long>({first.LocalQueueNo, second.LocalQueueNo}), QSet<long long>({1, 2}));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT LocalQueueNo) FROM MedAppt").toInt(), 2);
}

TEST_F(MedStoreAppts, StoredBillColumnsWinOverTheRecord) {
    stored("t", {{"DeptId", "lab"},
                 {"BillIid", 9},
                 {"BillTotal", 80.0},
                 {"Paid", 30.0},
                 {"PendingPaid", 10.0},
                 {"BillQueued", 1},
                 {"BillIns", 20.0},
                 {"BillGross", 100.0},
                 {"BillMoved", 5.0},
                 {"BillComp", "comp-1"},
                 {"BillApproval", "A-77"},
                 {"BillClaim", 2},
                 {"PayCover", "cover-1"},
                 {"PayManual", 1},
                 {"PayEst", 12.5},
                 {"QueueNo", 3},
                 {"ServerStamp", 70}});
    // Each bill and payer field set below differs from its stored column, and so do the ordinary
    // fields. The result then shows for every column whether the row or the record won.
    MedAppt a = appt("t", 3, at(9), "lab");
    a.Notes = "edited";
    a.QueueNo = 4;
    a.ServerStamp = 71;
    a.HasResult = true;
    a.BillIid = 0;
    a.BillTotal = 1;
    a.Paid = 2;
    a.PendingPaid = 3;
    a.BillQueued = false;
    a.BillIns = 4;
    a.BillGross = 5;
    a.BillMoved = 6;
    a.BillComp = "other";
    a.BillApproval = "B-1";
    a.BillClaim = 0;
    a.PayCover = "cover-2";
    a.PayManual = false;
    a.PayEst = 99;
    run(MedStore::saveAppt(a));

    const DbRow r = rows("SELECT * FROM MedAppt WHERE Id = 't'").first();
    // The bill and payer columns keep their stored values, so a save from an outdated copy cannot
    // undo a bill or payment. Notes, QueueNo, ServerStamp and HasResult come from the record.
    const QVariantMap expected{{"BillIid", 9},           {"BillTotal", 80.0}, {"Paid", 30.0},
                               {"PendingPaid", 10.0},    {"BillQueued", 1},   {"BillIns", 20.0},
                               {"BillGross", 100.0},     {"BillMoved", 5.0},  {"BillComp", "comp-1"},
                               {"BillApproval", "A-77"}, {"BillClaim", 2},    {"PayCover", "cover-1"},
                               {"PayManual", 1},         {"PayEst", 12.5},    {"Notes", "edited"},
                               {"QueueNo", 4},           {"ServerStamp", 71}, {"HasResult", 1}};
    // Values are compared as text because the database may return another numeric type than the
    // literal here; 80.0 reads as "80" from either side.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(r.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    // The record handed in is corrected too, so the caller goes on with the stored bill and not
    // with the values it brought.
    EXPECT_EQ(a.BillIid, 9);
    EXPECT_EQ(a.PendingPaid, 10.0);
    EXPECT_TRUE(a.BillQueued);
    EXPECT_EQ(a.BillApproval, "A-77");
    EXPECT_EQ(a.PayCover, "cover-1");
    EXPECT_EQ(a.PayEst, 12.5);
}

TEST_F(MedStoreAppts, PayloadAndOutboxEntry) {
    med().depts = {dept("lab", 1)};
    applyMed();
    MedAppt a = appt("t1", 1, at(9, 5), "lab");
    a.ArrivedAt = at(9, 7);
    a.Notes = "fasting";
    a.ForDoctor = "Dr Out";
    // Service 3, quantity 2 at 12.5 each, as the Charges in the payload below show.
    a.Charges = {charge(3, 2, 12.5)};
    a.QueueNo = 5;
    run(MedStore::saveAppt(a));
    a.Notes = "fasting, water ok";
    run(MedStore::saveAppt(a));

    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);  // the later save replaced the waiting entry
    EXPECT_EQ(ops[0].scope, scope);
    EXPECT_EQ(ops[0].kind, "appt");
    EXPECT_EQ(ops[0].recordId, "t1");
    EXPECT_EQ(ops[0].descr, "2026-03-10 09:05 Patient t1");
    // The exact text pins the key order and what is left out: QueueNo is set to 5 above, but
    // neither it nor a bill column is sent. An unset VisitId is written as null, not dropped.
    EXPECT_EQ(
        ops[0].payloadJson.toStdString(),
        R"({"Id":"t1","PatientId":"p-t1","PatientName":"Patient t1","Phone":"0999","DoctorUser":"omar",)"
        R"("DoctorName":"Dr Omar","StartAt":"2026-03-10T09:05:00","DurationMin":15,"Kind":"exam","Status":1,)"
        R"("ArrivedAt":"2026-03-10T09:07:00","VisitId":null,"Notes":"fasting, water ok","DeptId":"lab",)"
        R"("ForDoctor":"Dr Out","Charges":[{"SrvID":3,"Text":"Service","Qty":2.0,"Price":12.5,"Discount":0.0}]})");
    EXPECT_EQ(value("SELECT ChargesJson FROM MedAppt WHERE Id = 't1'").toString(), a.ChargesJson);
    // The column spells the key SrvId while the payload spells it SrvID, so text from one cannot
    // stand in for the other.
    EXPECT_TRUE(a.ChargesJson.contains("\"SrvId\":3"));
}

TEST_F(MedStoreAppts, ChargesLeaveThePayloadOutsideServiceDepartments) {
    med().depts = {dept("lab", 1), dept("clinic", 0)};
    applyMed();
    struct Case {
        const char* id;
        const char* deptId;
        bool charges;
    };
    // Only a configured department of kind 1 sends the charges. A department of kind 0, an unknown
    // one and none at all leave them out.
    const Case cases[] = {
        {"lab", "lab", true}, {"clinic", "clinic", false}, {"unknown", "gone", false}, {"none", "", false}};
    for (const Case& c : cases) {
        MedAppt a = appt(c.id, 0, at(9), c.deptId);
        a.PatientId.reset();
        a.Charges = {charge(1, 1, 10)};
        run(MedStore::saveAppt(a));
        // The local row keeps the charges in all four cases; leaving them out concerns the payload
        // alone.
        EXPECT_EQ(value("SELECT ChargesJson FROM MedAppt WHERE Id = ?", {c.id}).toString(), a.ChargesJson);
    }
    for (const PendingOp& op : outbox()) {
        const OJson p = *jsontext::parse(op.payloadJson);
        // A ticket without a patient still sends the key, with null as its value.
        EXPECT_TRUE(p["PatientId"].is_null());
        const bool expected = op.recordId == "lab";
        EXPECT_EQ(p.contains("Charges"), expected) << op.recordId.toStdString();
    }
}

TEST_F(MedStoreAppts, SaveHandsBackTheEstimateJustComputed) {
    med().billRule = BillRule{};
    applyMed();
    MedAppt a = appt("t", 0, at(9), "lab");
    a.Charges = {charge(1, 2, 25)};
    a.PayEst = 3;  // whatever the screen held
    run(MedStore::saveAppt(a));
    // Under a default bill rule the estimate is the full charge, 2 x 25 = 50. It replaces the 3
    // set above both in the record and in the row.
    EXPECT_DOUBLE_EQ(a.PayEst, 50);
    EXPECT_DOUBLE_EQ(value("SELECT PayEst FROM MedAppt WHERE Id = 't'").toDouble(), 50);
}

TEST_F(MedStoreAppts, ReadPayCopiesThePayerColumns) {
    stored("t", {{"PayCover", "cover-9"}, {"PayManual", 1}, {"PayEst", 7.5}});
    MedAppt a;
    run(med_store::_readPay(a, "t", "MedAppt"));
    EXPECT_EQ(a.PayCover, "cover-9");
    EXPECT_TRUE(a.PayManual);
    EXPECT_EQ(a.PayEst, 7.5);

    MedVisit v;
    // These values have to survive the call below: an id without a row leaves the record as it is
    // and does not reset the fields to defaults.
    v.PayCover = "kept";
    v.PayEst = 4;
    run(med_store::_readPay(v, "t", "MedVisit"));  // no such visit
    EXPECT_EQ(v.PayCover, "kept");
    EXPECT_EQ(v.PayEst, 4);
    // A table name cannot be bound as a parameter, so a name the function does not know is refused
    // with an exception.
    EXPECT_THROW(run(med_store::_readPay(v, "t", "MedAppt; DROP TABLE MedAppt")), std::invalid_argument);
}

TEST_F(MedStoreAppts, GetApptAndGetVisitOfAnyScope) {
    stored("other", {{"Scope", "clinic-b"}, {"PatientName", "Far"}});
    insertRow(*db, "MedVisit",
              {{"Id", "v1"},
               {"Scope", "clinic-b"},
               {"PatientId", "p1"},
               {"VisitDate", format::iso(at(9))},
               {"CreatedAt", format::iso(at(9))},
               {"UpdatedAt", format::iso(at(9))},
               {"DxJson", "[]"},
               {"ChargesJson", "[]"},
               {"TemplateJson", "{}"}});
    // A lookup by id does not filter by clinic: both rows belong to clinic-b and are found without
    // naming it.
    EXPECT_EQ(run(MedStore::getAppt("other"))->PatientName, "Far");
    EXPECT_EQ(run(MedStore::getVisit("v1"))->PatientId, "p1");
    // An unknown id is an ordinary outcome and gives an empty optional, not an exception.
    EXPECT_FALSE(run(MedStore::getAppt("missing")).has_value());
    EXPECT_FALSE(run(MedStore::getVisit("missing")).has_value());
}

TEST_F(MedStoreAppts, ApptsBetweenFiltersAndOrders) {
    stored("late", {{"StartAt", format::iso(at(16))}, {"DoctorUser", "Sara"}});
    stored("early", {{"StartAt", format::iso(at(8))}, {"DeptId", "lab"}});
    // This row starts exactly at the end of the range and the next one a minute before its
    // beginning. Both must be left out, because the range includes its first day and excludes its
    // last.
    stored("next", {{"StartAt", format::iso(at(0, 0, kDay.addDays(1)))}});
    stored("before", {{"StartAt", format::iso(at(23, 59, kDay.addDays(-1)))}});
    stored("far", {{"Scope", "clinic-b"}, {"StartAt", format::iso(at(9))}});
    const auto all = [&](std::optional<QString> d, std::optional<QString> doctor) {
        return idsOf(run(MedStore::apptsBetween(slug, kDay, kDay.addDays(1), d, doctor)));
    };
    EXPECT_EQ(all({}, {}), QStringList({"early", "late"}));
    // Doctor names match regardless of case: the row holds "Sara", and both "sara" and "SARA" find
    // it.
    EXPECT_EQ(all({}, QString("sara")), QStringList({"late"}));
    EXPECT_EQ(all(QString("lab"), {}), QStringList({"early"}));
    EXPECT_EQ(all(QString(""), QString("SARA")), QStringList({"late"}));
    // Without the two filters, and with the range widened by a day on each side, both neighbours
    // appear, in order of start time. The row of clinic-b still does not.
    EXPECT_EQ(idsOf(run(MedStore::apptsBetween(slug, kDay.addDays(-1), kDay.addDays(2)))),
              QStringList({"before", "early", "late", "next"}));
}

// The process's zone for one test, put back after it (a day may start after its midnight there).
class ZoneForTest {
  public:
    // Setting TZ is not enough on its own; tzset() makes the C library take up the new value.
    explicit ZoneForTest(const char* zone) : saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest() {
        // A null value means that TZ was not set before. It is then removed again, since an empty
        // TZ would be read as UTC and not as the system's own zone.
        if (saved_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved_);
        tzset();
    }

  private:
    QByteArray saved_;
};

TEST_F(MedStoreAppts, ApptsBetweenReadsAWeekWholeInEveryZone) {
    // Each zone has a week of its own, Saturday to Saturday, whose Sunday changes the clock: a day's
    // offset found in one zone must not decide how a time of another reads.
    struct Case {
        const char* zone;
        QDate weekStart;
        bool sundayStartsAfterMidnight;  // its first hour is skipped
    };
    // The weeks lie in different years because the rows of all three rounds stay in one table, and
    // no round may find those of another.
    const Case cases[] = {{"UTC", QDate(2033, 3, 26), false},
                          {"Europe/Berlin", QDate(2031, 3, 29), false},
                          {"Asia/Beirut", QDate(2032, 3, 27), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Must come before any local QDateTime of the round is made, and lasts until the end of
        // the round, so each round starts from the original zone.
        const ZoneForTest zone(c.zone);
        // Builds the stored text by hand. Going through QDateTime would already move a skipped
        // hour forward, and the row would no longer hold a time that does not exist in the zone.
        const auto text = [&c](int day, const char* time) {
            return format::ymd(c.weekStart.addDays(day)) + u'T' + QLatin1String(time);
        };
        // The last part of the zone's name, such as "Berlin-", keeps the ids of the rounds apart
        // in the shared table.
        const QString tag = QString::fromLatin1(c.zone).section(u'/', -1) + u'-';
        const auto row = [&](const char* id, int day, const char* time, QVariantMap more = {}) {
            more.insert("StartAt", text(day, time));
            stored(tag + QLatin1String(id), more);
        };
        // One second before the week and the first moment after it; with "first" and "last" these
        // pin both ends of the range.
        row("before", -1, "23:59:59");
        row("first", 0, "00:00:00");
        row("last", 6, "23:59:59");
        row("next", 7, "00:00:00");
        row("midnight", 1, "00:30:00");  // skipped in Beirut: reads as 01:30
        row("gap", 1, "02:30:00");       // skipped in Berlin: reads as 03:30
        // tie-b is stored before tie-a and is expected before it, so equal start times keep the
        // stored order and are not sorted by id.
        row("tie-b", 2, "09:00:00", {{"Notes", "kept in stored order"}});
        row("tie-a", 2, "09:00:00");
        row("cancelled", 3, "10:00:00", {{"Status", 5}});
        row("other", 3, "11:00:00", {{"DoctorUser", "sara"}});
        row("upper", 4, "08:00:00", {{"DoctorUser", "OMAR"}});
        row("far", 2, "10:00:00", {{"Scope", "clinic-b"}});
        // Fills nearly every column with a value that is not its default, so that the comparison
        // with getAppt() below would notice a column that is not read.
        row("ticket", 4, "12:00:00",
            {{"DeptId", "lab"},
             {"ForDoctor", "sara"},
             {"PatientId", QVariant()},
             {"Status", 1},
             {"QueueDate", text(4, "00:00:00")},
             {"QueueNo", 4},
             {"LocalQueueNo", 2},
             {"ArrivedAt", text(4, "11:55:30")},
             {"VisitId", "v9"},
             {"ChargesJson", R"([{"SrvId":3,"Text":"Service","Qty":2.0,"Price":12.5,"Discount":0.0}])"},
             {"BillIid", 7},
             {"BillTotal", 25.0},
             {"Paid", 10.0},
             {"PayEst", 15.0},
             {"BillComp", "Ins Co"},
             {"HasResult", 1},
             {"Dirty", 1},
             {"ServerStamp", 99}});
        // Reads through the store and cuts the zone's prefix off the ids, so one expected list
        // serves all three zones.
        const auto ids = [&](QDate from, QDate to, std::optional<QString> deptId,
                             std::optional<QString> doctor) {
            QStringList out;
            for (const MedAppt& a : run(MedStore::apptsBetween(slug, from, to, deptId, doctor)))
                out << a.Id.mid(tag.size());
            return out;
        };
        const QDate w = c.weekStart;
        EXPECT_EQ(ids(w, w.addDays(7), std::nullopt, QString("Omar")),
                  QStringList({"first", "midnight", "gap", "tie-b", "tie-a", "cancelled", "upper", "ticket",
                               "last"}));
        EXPECT_EQ(ids(w, w.addDays(7), std::nullopt, std::nullopt),
                  QStringList({"first", "midnight", "gap", "tie-b", "tie-a", "cancelled", "other", "upper",
                               "ticket", "last"}));
        EXPECT_EQ(ids(w, w.addDays(7), QString("lab"), std::nullopt), QStringList({"ticket"}));
        // The doctor filter looks at DoctorUser, not ForDoctor: the ticket is meant for sara but
        // belongs to omar, so nothing matches.
        EXPECT_EQ(ids(w, w.addDays(7), QString("lab"), QString("sara")), QStringList());
        // From the Sunday: where it starts after midnight, a time stored before its start is left out.
        EXPECT_EQ(ids(w.addDays(1), w.addDays(2), std::nullopt, std::nullopt),
                  c.sundayStartsAfterMidnight ? QStringList({"gap"}) : QStringList({"midnight", "gap"}));

        const QList<MedAppt> week = run(MedStore::apptsBetween(slug, w, w.addDays(7)));
        // Thirteen rows were stored for this zone; "before" and "next" lie outside the week and
        // "far" belongs to another clinic, which leaves ten.
        ASSERT_EQ(week.size(), 10);
        // Every column as a lookup of the one record reads it.
        for (const MedAppt& a : week) {
            SCOPED_TRACE(a.Id.toStdString());
            const std::optional<MedAppt> one = run(MedStore::getAppt(a.Id));
            ASSERT_TRUE(one.has_value());
            EXPECT_EQ(a.toRow().toMap(), one->toRow().toMap());
            EXPECT_EQ(a.StartAt, one->StartAt);
            // Two QDateTime values are equal when they name the same instant, whatever their time
            // spec, so the spec needs a check of its own.
            EXPECT_EQ(a.StartAt.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(a.Charges.size(), one->Charges.size());
        }
        // The id must be one of the week's rows, because the iterator is dereferenced without
        // comparing it with end().
        const auto find = [&week, &tag](const char* id) {
            return *std::find_if(week.begin(), week.end(),
                                 [&](const MedAppt& a) { return a.Id == tag + QLatin1String(id); });
        };
        // Where Sunday begins at 01:00, the stored 00:30 does not exist and moves forward by the
        // skipped hour to 01:30. In the other two zones it reads as stored.
        EXPECT_EQ(format::iso(find("midnight").StartAt),
                  text(1, c.sundayStartsAfterMidnight ? "01:30:00" : "00:30:00"));
        EXPECT_EQ(format::iso(find("gap").StartAt),
                  text(1, QLatin1String(c.zone) == "Europe/Berlin" ? "03:30:00" : "02:30:00"));
        EXPECT_EQ(find("first").StartAt, QDateTime(w, QTime(0, 0)));
        EXPECT_EQ(find("last").StartAt, QDateTime(w.addDays(6), QTime(23, 59, 59)));
        EXPECT_EQ(find("tie-b").Notes, "kept in stored order");
        const MedAppt ticket = find("ticket");
        EXPECT_FALSE(ticket.PatientId.has_value());
        EXPECT_EQ(ticket.Scope, slug);
        EXPECT_EQ(ticket.DeptId, "lab");
        EXPECT_EQ(ticket.ForDoctor, "sara");
        EXPECT_EQ(ticket.Status, 1);
        EXPECT_EQ(ticket.QueueDate, QDateTime(w.addDays(4), QTime(0, 0)));
        EXPECT_EQ(ticket.QueueNo, 4);
        EXPECT_EQ(ticket.LocalQueueNo, 2);
        EXPECT_EQ(ticket.ArrivedAt, QDateTime(w.addDays(4), QTime(11, 55, 30)));
        EXPECT_EQ(ticket.VisitId, "v9");
        ASSERT_EQ(ticket.Charges.size(), 1);
        EXPECT_EQ(ticket.Charges[0].SrvId, 3);
        EXPECT_EQ(ticket.chargesTotal(), 25);
        EXPECT_EQ(ticket.BillIid, 7);
        EXPECT_EQ(ticket.Paid, 10);
        EXPECT_EQ(ticket.PayEst, 15);
        EXPECT_EQ(ticket.BillComp, "Ins Co");
        // 25 billed less 10 paid leaves 15.
        EXPECT_EQ(ticket.due(), 15);
        EXPECT_TRUE(ticket.HasResult);
        EXPECT_TRUE(ticket.Dirty);
        EXPECT_EQ(ticket.ServerStamp, 99);
        EXPECT_EQ(find("cancelled").Status, 5);
        EXPECT_EQ(find("upper").DoctorUser, "OMAR");
    }
}

TEST_F(MedStoreAppts, ApptCountsLeaveOutCancelledOnly) {
    stored("a", {{"StartAt", format::iso(at(9))}, {"Status", 4}});
    stored("b", {{"StartAt", format::iso(at(10))}, {"Status", 3}});
    stored("c", {{"StartAt", format::iso(at(11))}, {"Status", 5}});
    // The only appointment of its day is cancelled, so that day is missing from the result instead
    // of appearing with 0.
    stored("d", {{"StartAt", format::iso(at(9, 0, kDay.addDays(2)))}, {"Status", 5}});
    stored("e", {{"StartAt", format::iso(at(9, 0, kDay.addDays(1)))}, {"Status", 0}});
    // Lies on the end day of the range, which is excluded, so it is not counted.
    stored("f", {{"StartAt", format::iso(at(9, 0, kDay.addDays(3)))}, {"Status", 0}});
    const QMap<QString, int> counts = run(MedStore::apptCounts(slug, kDay, kDay.addDays(3)));
    // The first day counts 2: statuses 4 and 3 are included and only the cancelled one is left
    // out.
    EXPECT_EQ(counts, (QMap<QString, int>{{"2026-03-10", 2}, {"2026-03-11", 1}}));
}

TEST_F(MedStoreAppts, DayListPutsTheQueueFirst) {
    stored("booked-late", {{"StartAt", format::iso(at(15))}, {"Status", 0}});
    stored("done", {{"StartAt", format::iso(at(8))}, {"Status", 3}});
    stored("local-1", {{"StartAt", format::iso(at(7))}, {"Status", 1}, {"LocalQueueNo", 1}});
    stored("server-9", {{"StartAt", format::iso(at(12))}, {"Status", 2}, {"QueueNo", 9}});
    stored("cancelled", {{"StartAt", format::iso(at(7, 30))}, {"Status", 5}});
    stored("booked-early", {{"StartAt", format::iso(at(10))}, {"Status", 0}});
    stored("server-2", {{"StartAt", format::iso(at(13))}, {"Status", 1}, {"QueueNo", 2}});
    stored("noshow", {{"StartAt", format::iso(at(9))}, {"Status", 4}});
    stored("twin-a", {{"StartAt", format::iso(at(15))}, {"Status", 0}});
    stored("tomorrow", {{"StartAt", format::iso(at(0, 0, kDay.addDays(1)))}, {"Status", 1}});
    const MedStore::DayList list = run(MedStore::apptsForDay(slug, kDay));
    ASSERT_TRUE(list);
    // Waiting and called-in tickets come first, server numbers before local ones, so 2 and 9
    // precede local number 1. Booked ones follow by start time, then the cancelled, done and
    // no-show ones together, again by start time.
    EXPECT_EQ(idsOf(*list), QStringList({"server-2", "server-9", "local-1", "booked-early", "booked-late",
                                         "twin-a", "cancelled", "done", "noshow"}));
}

TEST_F(MedStoreAppts, DayListIsReusedUntilSomethingChanges) {
    // The list at hand depends on the current day, so the clock is fixed to keep midnight from
    // falling into the test.
    Clock::setSource([] { return at(8); });
    // The Now variant returns no task, so it can only give a list already held; before the first
    // read there is none.
    EXPECT_FALSE(MedStore::apptsForDayNow(slug, kDay));
    saved(appt("a", 0, at(9)));
    const MedStore::DayList first = run(MedStore::apptsForDay(slug, kDay));
    // The same list is handed out again when nothing has changed. A list is held for one clinic
    // and one day, so the next day and clinic-b find none.
    EXPECT_EQ(run(MedStore::apptsForDay(slug, kDay)), first);
    EXPECT_EQ(MedStore::apptsForDayNow(slug, kDay), first);
    EXPECT_FALSE(MedStore::apptsForDayNow(slug, kDay.addDays(1)));
    EXPECT_FALSE(MedStore::apptsForDayNow("clinic-b", kDay));

    saved(appt("b", 1, at(10)));
    EXPECT_EQ(MedStore::apptsForDayNow(slug, kDay), first);  // at hand, though older than the change
    const MedStore::DayList second = run(MedStore::apptsForDay(slug, kDay));
    EXPECT_NE(second, first);
    // b has arrived and therefore stands before the booked a, although it starts later.
    EXPECT_EQ(idsOf(*second), QStringList({"b", "a"}));
    // A new read makes a new list and leaves the earlier one as it was, so whoever still holds
    // that one does not see it change.
    EXPECT_EQ(idsOf(*first), QStringList({"a"}));

    // The visit is written straight into its table and not through MedStore, so the list cannot
    // depend on the store's own saves to notice a change.
    insertRow(*db, "MedVisit",
              {{"Id", "v1"},
               {"Scope", slug},
               {"PatientId", "p1"},
               {"VisitDate", format::iso(at(9))},
               {"CreatedAt", format::iso(at(9))},
               {"UpdatedAt", format::iso(at(9))}});
    EXPECT_NE(run(MedStore::apptsForDay(slug, kDay)), second);  // a visit changed: read again
}

TEST_F(MedStoreAppts, DayListFollowsTodayAndTheOpenDatabase) {
    Clock::setSource([] { return at(23, 59); });
    const MedStore::DayList first = run(MedStore::apptsForDay(slug, kDay));
    EXPECT_EQ(MedStore::apptsForDayNow(slug, kDay), first);
    // One minute later it is another day. No row has changed, but the held list no longer counts
    // as current and has to be read again, even for the same kDay.
    Clock::setSource([] { return at(0, 0, kDay.addDays(1)); });
    EXPECT_FALSE(MedStore::apptsForDayNow(slug, kDay));
    const MedStore::DayList nextDay = run(MedStore::apptsForDay(slug, kDay));
    EXPECT_NE(nextDay, first);
    EXPECT_EQ(MedStore::apptsForDayNow(slug, kDay), nextDay);

    // The fixture gives up its own handle before the store is closed, and takes a new one after
    // reopening.
    db.reset();
    run(LocalStore::close());
    EXPECT_FALSE(MedStore::apptsForDayNow(slug, kDay));
    db = run(LocalStore::db());
    EXPECT_FALSE(MedStore::apptsForDayNow(slug, kDay));  // a new opening is another connection
    EXPECT_NE(run(MedStore::apptsForDay(slug, kDay)), nextDay);
}

}  // namespace
