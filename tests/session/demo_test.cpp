/*
 * Enters, switches and leaves the demo mode, then reads the database, the session and the
 * preferences to see what each step left behind. Sample dates, times and texts are derived from
 * the clock and the language at the moment of seeding, so the fixture fixes both before a test
 * enters. A demo database that still holds a patient is not seeded again; a test that needs
 * another hour or language must therefore leave first. Database, session, clock, language and
 * picture store are reached through static calls and shared by the whole process. The ticket
 * builders are also checked directly, without a database.
 */
#include "session/demo/demo.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>

#include "core/l10n/l10n.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"
#include "session/demo/demo_builders.h"
#include "session/demo/demo_clinic.h"
#include "session/session_fixture.h"
#include "sync/catalogues/pic_store.h"

using testing_support::run;

namespace {

class DemoTest : public SessionTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the picture store and the
        // language are changed only while its environment stands. Both are reset on either side of
        // a test because they outlive it.
        SessionTest::SetUp();
        PicStore::_reset();
        run(L::setLang(QStringLiteral("en")));
        at(QDate(2026, 3, 10), QTime(14, 20));
    }
    void TearDown() override {
        run(L::setLang(QStringLiteral("en")));
        PicStore::_reset();
        SessionTest::TearDown();
    }
    // The source holds its own copy of the time, so the clock stands still until the next call. A
    // later call does not move records that are already seeded.
    static void at(QDate day, QTime time) {
        const QDateTime now(day, time);
        Clock::setSource([now] { return now; });
    }
    static std::shared_ptr<ClinicDb> db() { return run(LocalStore::db()); }
    static qint64 count(const QString& sql) { return run(db()->scalarInt(sql)); }
    // The condition is pasted into the SQL as it stands, so texts in it must bring their own
    // quotes. Rows come in order of start time.
    static QList<MedAppt> appts(const QString& where) {
        QList<MedAppt> out;
        for (const DbRow& r : run(db()->rows("SELECT * FROM MedAppt WHERE " + where + " ORDER BY StartAt")))
            out << MedAppt::fromRow(r);
        return out;
    }
    // With no matching row, value(0) gives an empty row and not a failed access, so a missing
    // patient shows up as failed comparisons in the test.
    static MedPatient patient(int fileNo) {
        return MedPatient::fromRow(
            run(db()->rows("SELECT * FROM MedPatient WHERE FileNo = ?", {fileNo})).value(0));
    }
    // An empty optional means the preference is not stored at all, which the tests tell apart from
    // a stored false or an empty text.
    static std::optional<bool> boolPref(const QString& key) { return run(Prefs::instance())->getBool(key); }
    static std::optional<QString> textPref(const QString& key) {
        return run(Prefs::instance())->getString(key);
    }
};

}  // namespace

TEST_F(DemoTest, EnteringWritesTheSampleClinicOnceWithoutQueueingAnything) {
    EXPECT_FALSE(run(Demo::isOn()));
    run(Demo::enter());
    EXPECT_TRUE(LocalStore::demo());
    EXPECT_TRUE(AppSession::demo());
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "demo:demo");
    // The flag is polled, so the test does not depend on it being readable the moment enter
    // returns.
    EXPECT_TRUE(testing_support::waitUntil([] { return run(Demo::isOn()); }));

    // The same seven counts are taken after each entry. An empty DeptId separates the doctor's
    // bookings (5) from the department tickets (7), and the last count is of patients with
    // insurance cover.
    const auto counts = [] {
        return QList<qint64>{count("SELECT COUNT(*) FROM MedPatient"),
                             count("SELECT COUNT(*) FROM MedPatientIdent"),
                             count("SELECT COUNT(*) FROM MedVisit"),
                             count("SELECT COUNT(*) FROM MedAppt WHERE DeptId = ''"),
                             count("SELECT COUNT(*) FROM MedAppt WHERE DeptId <> ''"),
                             count("SELECT COUNT(*) FROM MedResult"),
                             count("SELECT COUNT(*) FROM MedPatient WHERE CoversJson <> '[]'")};
    };
    const QList<qint64> expected{6, 6, 9, 5, 7, 5, 2};
    EXPECT_EQ(counts(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PendingOp"), 0);
    EXPECT_EQ(SyncService::pendingCount(), 0);
    // Sample rows are neither marked as changed nor stamped by a server, which goes with the empty
    // queue checked above.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedVisit WHERE Dirty <> 0 OR ServerStamp <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedAppt WHERE Dirty <> 0 OR ServerStamp <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient WHERE Scope <> 'demo'"), 0);
    // Every open bill with charges got its estimate.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedVisit WHERE BillIid = 0 AND ChargesJson <> '[]' AND PayEst < 0"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedAppt WHERE BillIid = 0 AND ChargesJson <> '[]' AND PayEst < 0"),
              0);
    // Keeps the check before it from passing on nothing: at least two open tickets with charges
    // must exist for their estimates to mean anything.
    EXPECT_GE(count("SELECT COUNT(*) FROM MedAppt WHERE BillIid = 0 AND ChargesJson <> '[]'"), 2);

    run(Demo::enter());
    EXPECT_EQ(counts(), expected) << "a second entry does not seed again";
    EXPECT_EQ(count("SELECT COUNT(*) FROM PendingOp"), 0);
}

TEST_F(DemoTest, ADemoDatabaseThatStillHoldsAPatientIsNotSeededAgain) {
    run(Demo::enter());
    // One patient is left and the visits are emptied. The visits staying at 0 shows that a
    // remaining patient alone stops the seeding, whatever else is missing.
    run(db()->exec("DELETE FROM MedPatient WHERE FileNo <> 4"));
    run(db()->exec("DELETE FROM MedVisit"));
    run(Demo::enter());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedVisit"), 0);
}

TEST_F(DemoTest, TodaysBookingsAndTicketsFollowTheHourOfSeeding) {
    struct Case {
        QTime now;
        QTime patient6, laserToday, bloodCount;
    };
    // Patient 6 is booked at the next full hour, but no later than 22:00: 14:20 gives 15:00, and
    // 23:30 gives 22:00. The laser ticket is one hour back and the blood count two, both at ten
    // past and no earlier than 08:10. So 14:20 gives 13:10 and 12:10, while 00:05 gives 08:10 for
    // both and stays on the same day.
    const Case cases[] = {
        {QTime(23, 30), QTime(22, 0), QTime(22, 10), QTime(21, 10)},
        {QTime(7, 0), QTime(8, 0), QTime(8, 10), QTime(8, 10)},
        {QTime(14, 20), QTime(15, 0), QTime(13, 10), QTime(12, 10)},
        {QTime(0, 5), QTime(1, 0), QTime(8, 10), QTime(8, 10)},
    };
    const QDate day(2026, 3, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        at(day, c.now);
        // Leaving wipes the database of the round before, so enter seeds again at the new hour. In
        // the first round there is no demo yet, and leaving must cope with that.
        run(Demo::leave());
        run(Demo::enter());
        const QString p6 = patient(6).Id;
        const QList<MedAppt> booked = appts("PatientId = '" + p6 + "' AND DeptId = ''");
        ASSERT_EQ(booked.size(), 1);
        EXPECT_EQ(booked[0].StartAt, QDateTime(day, c.patient6));
        // The date limit keeps out the laser tickets of earlier days, so only today's is left.
        const QList<MedAppt> laser =
            appts("DeptId = 'demo-dept-laser' AND StartAt >= '" + day.toString(Qt::ISODate) + "'");
        ASSERT_EQ(laser.size(), 1);
        EXPECT_EQ(laser[0].StartAt, QDateTime(day, c.laserToday));
        EXPECT_EQ(laser[0].QueueNo, 3);
        const QList<MedAppt> blood =
            appts("PatientId = '" + patient(1).Id + "' AND DeptId = 'demo-dept-lab'");
        ASSERT_EQ(blood.size(), 1);
        EXPECT_EQ(blood[0].StartAt, QDateTime(day, c.bloodCount));
        // The bill number follows the day and not the hour: 300 plus 0 days back, in each of the
        // four rounds.
        EXPECT_EQ(blood[0].BillIid, 300);
    }
}

TEST_F(DemoTest, EverySampleBillHasANumberOfItsOwn) {
    run(Demo::enter());
    QList<long long> numbers;
    for (const char* sql :
         {"SELECT BillIid FROM MedVisit WHERE BillIid > 0", "SELECT BillIid FROM MedAppt WHERE BillIid > 0"})
        for (const DbRow& r : run(db()->rows(sql))) numbers << r.first().toLongLong();
    const QSet<long long> distinct(numbers.begin(), numbers.end());
    // The set drops repeats, so equal sizes prove that no number occurs twice, within a table or
    // across the two. The comparison with the expected numbers alone would not notice a repeat.
    EXPECT_EQ(distinct.size(), numbers.size());
    // Department tickets are numbered by days back, from 200 for chronic care and from 300 for the
    // others: 95 days gives 295 and 62 days gives 362. A new sample ticket must not land on a
    // number in use; a chronic one 100 days back would reach 300, which today's blood count has.
    const QSet<long long> expected{99, 100, 101, 102, 103, 105, 106, 107, 203, 295, 300, 331, 362};
    EXPECT_EQ(distinct, expected);
}

TEST_F(DemoTest, TheSampleRecordsCarryTheirDetails) {
    run(Demo::enter());
    const MedPatient p1 = patient(1), p2 = patient(2), p3 = patient(3), p4 = patient(4), p6 = patient(6);
    EXPECT_EQ(p1.Name, "Sami Al-Khatib (sample)");
    EXPECT_EQ(p1.NameEn, "Sami Al-Khatib");
    EXPECT_EQ(p1.City, "Damascus");
    // The child is tied to patient 1 as guardian and shares that phone number, so a change to
    // patient 1 must be carried over to patient 3.
    EXPECT_EQ(p3.GuardianId, std::optional<QString>(p1.Id));
    EXPECT_EQ(p3.Phone, p1.Phone);
    // Ages are counted back from the day of seeding: 20 months before 10 March 2026 is 10 July
    // 2024.
    EXPECT_EQ(p3.BirthDate->date(), QDate(2026, 3, 10).addMonths(-20));
    EXPECT_EQ(MedPatient::readSafety(p4.SafetyJson).size(), 6);
    EXPECT_EQ(p4.CreatedAt, QDateTime(QDate(2026, 3, 10), QTime(14, 20)).addDays(-36));
    const QList<InsCover> a = InsCover::listOf(p2.CoversJson), b = InsCover::listOf(p6.CoversJson);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(a[0].compId, DemoClinic::insurerId);
    EXPECT_EQ(a[0].plan, "B");
    EXPECT_EQ(a[0].validTo->date(), QDate(2027, 12, 31));
    // This cover ended two months before the day of seeding, which gives the sample one expired
    // policy beside the valid one of patient 2.
    EXPECT_EQ(b[0].validTo->date(), QDate(2026, 1, 10));
    EXPECT_TRUE(b[0].expired());
    for (const DbRow& r : run(db()->rows("SELECT Number FROM MedPatientIdent")))
        EXPECT_EQ(r.first().toString().size(), 11);

    // The dental visit's chart and plan, written without blanks in their order.
    const DbRow dental =
        run(db()->rows("SELECT TemplateJson FROM MedVisit WHERE Template = 'dental'")).value(0);
    EXPECT_EQ(
        dental.value("TemplateJson").toString(),
        R"({"teeth":{"16":"caries","26":"filled","36":"rct","48":"missing"},"plan":[{"t":"16","p":"filling","c":150000,"d":false},{"t":"","p":"scaling","c":100000,"d":true}]})");

    // The lab sheets are flagged by the lab rules and rendered into the result's text.
    const QList<DbRow> sheets =
        run(db()->rows("SELECT r.* FROM MedResult r JOIN MedAppt a ON a.Id = r.ApptId WHERE r.Lab <> '' "
                       "ORDER BY a.StartAt"));
    // The sheets come in order of their ticket's start, so index 0 is the oldest, from 95 days
    // back, and index 2 is today's blood count.
    ASSERT_EQ(sheets.size(), 3);
    const LabSheet first = *MedResult::fromRow(sheets[0]).sheet();
    QStringList flags;
    for (const LabValue& v : first.values) flags << v.f;
    EXPECT_EQ(flags, QStringList({"H", "H", "H", "", ""}));
    EXPECT_TRUE(MedResult::fromRow(sheets[0]).Text.startsWith("HbA1c: 7.9 %"));
    EXPECT_EQ(MedResult::fromRow(sheets[0]).CreatedAt,
              QDateTime(QDate(2026, 3, 10).addDays(-95), QTime(14, 15)));
    EXPECT_EQ(MedResult::fromRow(sheets[2]).PatientId, p1.Id);
    EXPECT_EQ(MedResult::fromRow(sheets[2]).CreatedAt, QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
    // Only results with a ticket say so.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedAppt WHERE HasResult <> 0"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedAppt a WHERE HasResult <> 0 AND NOT EXISTS "
                    "(SELECT 1 FROM MedResult r WHERE r.ApptId = a.Id)"),
              0);
    // The chronic-care patient's tickets never stand in a queue.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedAppt WHERE PatientId = '" + p4.Id +
                    "' AND DeptId <> '' AND (QueueDate IS NOT NULL OR ArrivedAt IS NOT NULL)"),
              0);
}

TEST_F(DemoTest, SampleTextsAreArabicUnderArabicAndEnglishOtherwise) {
    struct Case {
        const char* lang;
        const char* name;
        const char* city;
        const char* laserDept;
    };
    // French stands for a language without sample texts of its own: only the word in brackets is
    // translated, while name, city and department stay as in English. Arabic must not be the last
    // case, because the check after the loop expects "Laser" from the last entry.
    for (const Case& c : {Case{"ar", "سامي الخطيب (نموذج)", "دمشق", "الليزر"},
                          Case{"fr", "Sami Al-Khatib (exemple)", "Damascus", "Laser"},
                          Case{"en", "Sami Al-Khatib (sample)", "Damascus", "Laser"}}) {
        SCOPED_TRACE(c.lang);
        // The order matters: the old records go first, then the language changes, then enter
        // writes the texts in it. Without leaving, patient 1 would keep the name from the round
        // before.
        run(Demo::leave());
        run(L::setLang(c.lang));
        run(Demo::enter());
        EXPECT_EQ(patient(1).Name, QString::fromUtf8(c.name));
        EXPECT_EQ(patient(1).City, QString::fromUtf8(c.city));
        EXPECT_EQ(AppSession::med().deptName("demo-dept-laser"), QString::fromUtf8(c.laserDept));
    }
    // A later change of language renames the departments only at the next sign-in.
    run(L::setLang("ar"));
    EXPECT_EQ(AppSession::med().deptName("demo-dept-laser"), "Laser");
    // Choosing a role signs in again and so builds the department names anew in the current
    // language.
    run(Demo::setRole("doctor"));
    EXPECT_EQ(AppSession::med().deptName("demo-dept-laser"), QString::fromUtf8("الليزر"));
}

TEST_F(DemoTest, EachRoleGetsItsSampleUserAndEssentials) {
    struct Case {
        const char* role;
        const char* signedAs;
        const char* userName;
        bool admin;
        const char* roleText;
        const char* access;
        long long rights;
        bool canTreat;
        bool doctor;
        QStringList depts;
    };
    // The role asked for and the one signed in can differ: "nurse" is unknown and falls back to
    // the doctor. The manager is an administrator whose medical role still reads "reception", so
    // the two role texts must not be taken for one another.
    const Case cases[] = {
        {"doctor", "doctor", "demo", true, "doctor", "full", -1, true, true, {}},
        {"reception", "reception", "reception", false, "reception", "personal", 7, false, false, {}},
        {"staff", "staff", "laser", false, "staff", "personal", 0, false, false, {"demo-dept-laser"}},
        {"manager", "manager", "manager", true, "reception", "personal", 63, false, false, {}},
        {"nurse", "doctor", "demo", true, "doctor", "full", -1, true, true, {}},
    };
    // Enters once, outside the loop, so that all roles are tried on the same database and the
    // count at the end can show that switching neither wipes nor doubles the records.
    run(Demo::enter());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        run(Demo::setRole(c.role));
        EXPECT_EQ(Demo::role(), c.signedAs);
        EXPECT_EQ(textPref("tm-demo-role"), std::optional<QString>(c.signedAs));
        EXPECT_EQ(AppSession::userName(), c.userName);
        EXPECT_EQ(AppSession::isAdmin(), c.admin);
        // The sample user is looked up by the role asked for, so this lookup must fall back for
        // "nurse" in the same way as the sign-in does.
        EXPECT_EQ(AppSession::user().name(), DemoClinic::user(c.role).name);
        EXPECT_EQ(AppSession::snapshot()->o("user").s("storeName"), L::t("demo.clinic"));
        const MedEssentials& med = AppSession::med();
        EXPECT_TRUE(med.ok);
        EXPECT_EQ(med.role, c.roleText);
        EXPECT_EQ(med.access, c.access);
        EXPECT_EQ(med.admin, c.admin);
        EXPECT_EQ(med.rights, c.rights);
        EXPECT_EQ(med.canTreat, c.canTreat);
        EXPECT_EQ(med.doctor.isDoctor, c.doctor);
        EXPECT_EQ(med.doctor.licenseNo, c.doctor ? "DEMO-0001" : "");
        EXPECT_EQ(med.myDepts, c.depts);
        EXPECT_FALSE(med.registryAllowed);
        EXPECT_EQ(med.services.size(), 18);
        EXPECT_EQ(med.depts.size(), 3);
        EXPECT_EQ(med.pics.size(), 21);
        ASSERT_EQ(med.insCompanies.size(), 1);
        EXPECT_EQ(med.insCompanies[0].sharePct, 20);
        EXPECT_TRUE(med.insuranceApplies(true));
        EXPECT_TRUE(PicStore::of("demo", "srv", "13").has_value());
        EXPECT_EQ(SyncService::pendingCount(), 0);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), 6) << "the sample records stay across role changes";
}

TEST_F(DemoTest, EnteringSignsInTheStoredRole) {
    // The role is stored before entering, so enter has to read it. Without a stored role the demo
    // starts as the doctor.
    run(run(Prefs::instance())->setString("tm-demo-role", "staff"));
    run(Demo::enter());
    EXPECT_EQ(Demo::role(), "staff");
    EXPECT_EQ(AppSession::userName(), "laser");
}

TEST_F(DemoTest, LeavingWipesTheDemoAndItsPreferences) {
    run(Demo::enter());
    run(Demo::setRole("manager"));
    // Waits until the flag is really set. Otherwise its absence after leaving could just mean that
    // it had never been written.
    ASSERT_TRUE(testing_support::waitUntil([] { return boolPref("tm-demo") == std::optional<bool>(true); }));
    // A file is planted so that leaving has to remove a folder that is not empty. It is closed
    // first because some platforms do not delete an open file.
    QDir(AppPaths::dataNow()).mkpath("att-demo");
    QFile kept(file("att-demo/kept.bin"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("x");
    kept.close();
    // Database and key must exist now, or the checks for their absence further down would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(file("clinic-demo.db")));
    ASSERT_TRUE(QFile::exists(file("sec-db-key-demo.bin")));

    run(Demo::leave());
    EXPECT_FALSE(run(Demo::isOn()));
    EXPECT_FALSE(textPref("tm-demo-role").has_value());
    EXPECT_EQ(Demo::role(), "doctor");
    EXPECT_FALSE(AppSession::demo());
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_FALSE(LocalStore::demo());
    // The trailing star also covers the files SQLite may keep next to a database, such as its
    // journal.
    EXPECT_TRUE(QDir(AppPaths::dataNow()).entryList({"clinic-demo.db*"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QDir(file("att-demo")).exists());
    EXPECT_FALSE(QFile::exists(file("sec-db-key-demo.bin")));

    run(Demo::enter());
    EXPECT_EQ(Demo::role(), "doctor") << "the next entry starts as the doctor";
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), 6) << "a new demo database is seeded afresh";
}

TEST_F(DemoTest, TheDemoNeverReachesTheServer) {
    run(Demo::enter());
    // Clears the requests recorded so far, so the empty list at the end speaks only for the two
    // sync calls below.
    server.clearLog();
    EXPECT_FALSE(SyncService::quietAllowed());
    const SyncService::Outcome explicitSync = run(SyncService::trySync());
    EXPECT_FALSE(explicitSync.first);
    EXPECT_EQ(explicitSync.second, L::t("demo.noServer"));
    // The quiet cycle is called although quietAllowed has just said no: it must hold back by
    // itself and not rely on its caller to ask first.
    run(SyncService::quietCycle());
    EXPECT_EQ(server.count("Med/Changes"), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DemoTest, AFailedSeedLeavesNoPatientsAndTheNextEntrySeeds) {
    // Opens the demo database before entering, so that the trigger is in place when the seeding
    // starts.
    run(LocalStore::useDemo(true));
    run(db()->exec(
        "CREATE TRIGGER demo_fail BEFORE INSERT ON MedResult BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // RAISE(ABORT) by itself undoes only the failing insert. The zero counts below therefore
    // depend on the seeding leaving nothing behind when it fails, and with no patient left the
    // next entry may seed again.
    EXPECT_ANY_THROW(run(Demo::enter()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedVisit"), 0);
    run(db()->exec("DROP TRIGGER demo_fail"));
    run(Demo::enter());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), 6);
}

TEST_F(DemoTest, TicketBuildersBillQueueAndPayByTheirRules) {
    const DemoBuilders make(QDateTime(QDate(2026, 3, 10), QTime(14, 20)), "demo", "en");
    const MedPatient p = make.patient(9, "س", "S", 1, QDate(1990, 1, 1), "0911111111", "01234567890", "");
    struct Case {
        const char* what;
        MedAppt ticket;
        long long iid;
        double total, paid;
        bool queued, arrived;
    };
    const QList<MedCharge> two{make.charge(13), make.charge(14)};
    // Only finished tickets (state 3) have a bill number and a total; an unpaid one keeps its
    // total with 0 paid. A chronic ticket never has an arrival or a queue date. Others have an
    // arrival once waiting or done, and a queue date only when waiting today: the one from 2 days
    // back has arrived but stands in no queue.
    const Case cases[] = {
        {"chronic, done", make.chronicTicket(p, "demo-dept-lab", 95, 3, two), 295, 300000, 300000, false,
         false},
        {"chronic, waiting", make.chronicTicket(p, "demo-dept-lab", 0, 1, two), 0, 0, 0, false, false},
        {"any, done, paid", make.ticket(p, "demo-dept-laser", 31, 11, 3, two), 331, 300000, 300000, false,
         true},
        {"any, done, unpaid", make.ticket(p, "demo-dept-laser", 5, 11, 3, two, false), 305, 300000, 0, false,
         true},
        {"any, today, waiting", make.ticket(p, "demo-dept-laser", 0, 11, 1, two), 0, 0, 0, true, true},
        {"any, earlier, waiting", make.ticket(p, "demo-dept-laser", 2, 11, 1, two), 0, 0, 0, false, true},
        {"any, today, booked", make.ticket(p, "demo-dept-laser", 0, 11, 0, two), 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.ticket.BillIid, c.iid);
        EXPECT_EQ(c.ticket.BillTotal, c.total);
        EXPECT_EQ(c.ticket.Paid, c.paid);
        EXPECT_EQ(c.ticket.QueueDate.has_value(), c.queued);
        EXPECT_EQ(c.ticket.ArrivedAt.has_value(), c.arrived);
        EXPECT_EQ(c.ticket.Kind, "procedure");
        EXPECT_EQ(c.ticket.ForDoctor, "demo");
    }
}
