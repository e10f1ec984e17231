/*
 * Checks what MedStore writes when patients and visits are saved: the record's own row, its
 * identity rows and the pending outbox entry. Each test builds a sample record, saves it through
 * the coroutine-style `run`, then compares the in-memory record, the database rows and the parsed
 * payload. Saves fill in the caller's record as well as the database, so many checks read the same
 * object before and after. The fixture pins the clock, and can make inserts into a chosen table
 * fail to show that a save is all or nothing. Later tests seed stored bills, stamps and versions
 * by direct SQL to see which side wins when the caller's copy is out of date.
 */
#include <gtest/gtest.h>

#include "data/store/med_store_internal.h"

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

// Saves made under this clock carry exactly this time, so timestamps can be compared for equality
// instead of within a tolerance.
const QDateTime medStoreSaveFixedNow(QDate(2026, 3, 5), QTime(10, 0));

// Leaves Id and PatientId unset; the save has to fill both in, which the new-patient test checks.
MedPatientIdent ident(const char* country, int type, const char* number) {
    MedPatientIdent d;
    d.Country = u8(country);
    d.IdType = type;
    d.Number = u8(number);
    return d;
}

// Has no Id, so each save of a fresh sample creates a separate patient. The two numbers are
// deliberately untidy, one in Arabic-Indic digits with a hyphen and a space, the other with a
// lower-case letter and punctuation, so that the stored form differs from the typed form.
MedPatient samplePatient() {
    MedPatient p;
    p.Name = u8("سارة خالد");
    p.NameEn = u8("Sara Khaled");
    p.Phone = u8("0933777888");
    p.Gender = 2;
    p.Idents = {ident("SY", 1, "٠١٠-٢٠٣ ٠٤"), ident("SY", 2, "n 12/34.5")};
    p.Safety = {MedSafetyItem{1, u8("بنسلين"), u8("Z88.0")}, MedSafetyItem{2, u8("Asthma"), QString()}};
    InsCover c;
    c.id = u8("cov-1");
    c.compId = u8("comp-1");
    c.memberNo = u8("M-77");
    p.Covers = {c};
    return p;
}

// The visit date is the day before the fixed clock, so a description showing 2026-03-04 proves it
// came from the visit and not from the time of saving. One diagnosis has a code and one is text
// only, to cover both ways of describing it.
MedVisit sampleVisit() {
    MedVisit v;
    v.PatientId = u8("p1");
    v.DoctorUser = u8("omar");
    v.VisitDate = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    v.Complaint = u8("سعال");
    v.Dx = {MedDx{u8("J00"), u8("Common cold"), true}, MedDx{QString(), u8("حمى"), false}};
    return v;
}

OJson payloadOf(const PendingOp& op) {
    return OJson::parse(op.payloadJson.toStdString());
}

class MedStoreSaveTest : public MedStoreTest {
  protected:
    // The base fixture is set up first, and the fixed clock is installed on top of it.
    void SetUp() override {
        MedStoreTest::SetUp();
        Clock::setSource([] { return medStoreSaveFixedNow; });
    }
    // The clock source is set through a static call and would outlive the test, so it is cleared
    // here.
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // Every later insert into the table fails until the trigger is dropped.
    void failInsertsInto(const QString& table) {
        // RAISE(ABORT) undoes only the refused statement, not the rows written earlier in the same
        // transaction. Those disappear only if the save itself rolls back, which is what the
        // failure tests look for. The trigger has one fixed name, so a second table can be refused
        // only after allowInserts has dropped the first trigger. The table name is joined into the
        // text because SQL cannot bind an identifier.
        run(db->exec("CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON main." + table +
                     " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    void allowInserts() { run(db->exec("DROP TRIGGER temp.fail_insert")); }

    // Sorting by number makes the result independent of insertion order; digits sort before
    // letters, so "01020304" comes before "N12345".
    QStringList identNumbers(const QString& patientId) {
        QStringList out;
        for (const DbRow& r :
             rows("SELECT Number FROM MedPatientIdent WHERE PatientId = ? ORDER BY Number", {patientId}))
            out << r.value("Number").toString();
        return out;
    }
};

TEST_F(MedStoreSaveTest, NewPatientIsWrittenWithItsIdentsAndOneOutboxEntry) {
    MedPatient p = samplePatient();
    run(MedStore::save(p));

    // 36 characters is the length of a UUID written without braces: 32 hex digits and 4 hyphens.
    ASSERT_EQ(p.Id.size(), 36);
    EXPECT_EQ(p.CreatedAt, medStoreSaveFixedNow);
    EXPECT_EQ(p.UpdatedAt, medStoreSaveFixedNow);
    EXPECT_EQ(p.Scope, "clinic-a");
    EXPECT_TRUE(p.Dirty);
    EXPECT_EQ(p.SafetyJson, MedPatient::safetyJsonOf(p.Safety));
    EXPECT_EQ(p.CoversJson, InsCover::jsonOf(p.Covers));

    const DbRow row = rows("SELECT * FROM MedPatient WHERE Id = ?", {p.Id}).value(0);
    EXPECT_EQ(row.value("Name").toString(), p.Name);
    EXPECT_EQ(row.value("Scope").toString(), "clinic-a");
    EXPECT_EQ(row.value("Dirty").toInt(), 1);
    EXPECT_EQ(row.value("CreatedAt").toString(), format::iso(medStoreSaveFixedNow));
    // Spelled out literally so that a change in key order or in the handling of a missing code
    // shows up here: the second item has no code and is stored with an empty string, not null and
    // not a dropped key.
    EXPECT_EQ(row.value("SafetyJson").toString(),
              u8(R"([{"Kind":1,"Text":"بنسلين","Code":"Z88.0"},{"Kind":2,"Text":"Asthma","Code":""}])"));
    EXPECT_EQ(row.value("CoversJson").toString(), p.CoversJson);

    // Numbers are kept in their normal form, so the search and the duplicate check compare alike.
    EXPECT_EQ(identNumbers(p.Id), (QStringList{"01020304", "N12345"}));
    for (const MedPatientIdent& d : p.Idents) {
        EXPECT_EQ(d.Id.size(), 36);
        EXPECT_EQ(d.PatientId, p.Id);
    }

    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "patient");
    // The outbox scope is narrower than the row's: the row has "clinic-a", the entry adds ":omar".
    EXPECT_EQ(ops[0].scope, "clinic-a:omar");
    EXPECT_EQ(ops[0].recordId, p.Id);
    EXPECT_EQ(ops[0].descr, p.Name);
    EXPECT_EQ(ops[0].createdAt, medStoreSaveFixedNow);
    // The expected payload is built from the record after the save, so it matches only if the save
    // filled in Id, times and scope before it built its own payload.
    EXPECT_EQ(ops[0].payloadJson, jsontext::dump(p.payload(false)));
}

TEST_F(MedStoreSaveTest, SavingAgainKeepsTheRecordAndLeavesOneEntryWithTheLaterPayload) {
    MedPatient p = samplePatient();
    run(MedStore::save(p));
    const QString id = p.Id;
    const QString firstIdentId = p.Idents[0].Id;

    // Moving the clock on by a minute separates the two times: CreatedAt must stay at 10:00 while
    // UpdatedAt becomes 10:01.
    Clock::setSource([] { return medStoreSaveFixedNow.addSecs(60); });
    p.Name = u8("سارة خالد الحسن");
    // Drops the N12345 document, so the save must also delete its stored row and not merely write
    // the ones that remain.
    p.Idents.removeLast();
    run(MedStore::save(p));

    EXPECT_EQ(p.Id, id);
    EXPECT_EQ(p.CreatedAt, medStoreSaveFixedNow);
    EXPECT_EQ(p.UpdatedAt, medStoreSaveFixedNow.addSecs(60));
    EXPECT_EQ(p.Idents[0].Id, firstIdentId);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient").toInt(), 1);
    EXPECT_EQ(identNumbers(id), QStringList{"01020304"});
    const QList<PendingOp> ops = outbox();
    // The second save replaces the patient's waiting entry instead of queueing another, so only
    // the later state remains to be sent.
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].descr, p.Name);
    EXPECT_EQ(payloadOf(ops[0])["Name"], p.Name.toStdString());
    EXPECT_EQ(payloadOf(ops[0])["Idents"].size(), 1u);

    // An empty list means the patient has no documents; it is not taken as "leave the stored ones
    // alone".
    p.Idents.clear();
    run(MedStore::save(p));
    EXPECT_TRUE(identNumbers(id).isEmpty());
}

// Refuses the insert at two different points, the identity rows and the outbox entry. In both
// cases nothing from the save may remain, whichever tables were written before the failure.
TEST_F(MedStoreSaveTest, AFailedSaveOfANewPatientKeepsNothingAndTheRetryWritesTheSameRecord) {
    for (const char* table : {"MedPatientIdent", "PendingOp"}) {
        SCOPED_TRACE(table);
        // The previous round's successful retry left rows behind, and the counts of zero below
        // need empty tables.
        run(db->runBatch({{"DELETE FROM MedPatient", {}},
                          {"DELETE FROM MedPatientIdent", {}},
                          {"DELETE FROM PendingOp", {}}}));
        failInsertsInto(table);
        MedPatient p = samplePatient();
        EXPECT_ANY_THROW(run(MedStore::save(p)));
        EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatientIdent").toInt(), 0);
        EXPECT_TRUE(outbox().isEmpty());

        allowInserts();
        // The failed save leaves the Id it assigned on the record. The retry must reuse it, or the
        // caller's record would change identity between attempts.
        const QString id = p.Id;
        run(MedStore::save(p));
        EXPECT_EQ(p.Id, id);
        EXPECT_EQ(value("SELECT Id FROM MedPatient").toString(), id);
        EXPECT_EQ(outbox().size(), 1);
    }
}

TEST_F(MedStoreSaveTest, AFailedSaveOfAStoredPatientLeavesTheStoredState) {
    MedPatient p = samplePatient();
    run(MedStore::save(p));
    const QString before = outbox()[0].payloadJson;

    failInsertsInto("PendingOp");
    // The edit is made on a copy, so p still holds the expected stored values for the comparisons
    // below.
    MedPatient edited = p;
    edited.Name = u8("اسم آخر");
    edited.Idents = {ident("SY", 1, "999")};
    EXPECT_ANY_THROW(run(MedStore::save(edited)));

    EXPECT_EQ(value("SELECT Name FROM MedPatient WHERE Id = ?", {p.Id}).toString(), p.Name);
    EXPECT_EQ(identNumbers(p.Id), (QStringList{"01020304", "N12345"}));
    // The entry from the first save must survive unchanged: a failed edit may neither remove it
    // nor leave the edited payload in its place.
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].payloadJson, before);
}

// One combination of settings, with `covers` telling whether the payload should contain the
// patient's covers.
struct CoverCase {
    const char* name;
    bool insOn;
    long long serverBuild;
    bool demo;
    const char* role;
    bool covers;
};

TEST_F(MedStoreSaveTest, CoversGoInThePayloadOnlyWithInsuranceOnAndARoleOtherThanStaff) {
    // Builds 14 and 15 pin the boundary: with insurance on, 14 is too old and 15 is enough. Demo
    // mode lifts the build limit, an empty role is allowed like "doctor", and only "staff" is
    // refused.
    const CoverCase cases[] = {
        {"insurance off", false, 20, false, "", false},       {"old server", true, 14, false, "", false},
        {"old server in the demo", true, 14, true, "", true}, {"no roles", true, 15, false, "", true},
        {"doctor", true, 20, false, "doctor", true},          {"staff", true, 20, false, "staff", false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        med().insOn = c.insOn;
        med().serverBuild = c.serverBuild;
        med().role = c.role;
        applyMed();
        AppSession::setDemo(c.demo);

        MedPatient p = samplePatient();
        run(MedStore::save(p));
        // Demo mode is global to the session, so it is switched off before the next case runs.
        AppSession::setDemo(false);

        // Each case saves a new patient and the outbox keeps growing, so the entry of this case is
        // the last one.
        const OJson payload = payloadOf(outbox().last());
        EXPECT_EQ(payload.contains("Covers"), c.covers);
        if (c.covers) {
            // Position matters as well as presence: Covers must be the first key of the payload.
            EXPECT_EQ(payload.begin().key(), "Covers");
            EXPECT_EQ(payload["Covers"][0]["MemberNo"], "M-77");
        }
        // The local row keeps the covers in every case; the settings decide only what goes into
        // the payload.
        EXPECT_EQ(value("SELECT CoversJson FROM MedPatient WHERE Id = ?", {p.Id}).toString(),
                  InsCover::jsonOf(p.Covers));
    }
}

// `copyStamp` is what the caller's record holds, `storedStamp` what the row holds, and `expected`
// what both must hold after the save.
struct StampCase {
    const char* name;
    long long copyStamp;
    long long storedStamp;
    long long expected;
};

// The copy moves forward only if two things hold: its stamp is one this device itself replaced (3
// or 5), and the row still has the device's latest stamp, 7. So 5 against 7 becomes 7, while 5
// against 9 stays 5, because someone else's change lies between and the payload must not claim to
// be based on it.
TEST_F(MedStoreSaveTest, ACopyOlderThanTheOwnAcknowledgedSaveTakesTheStoredStamp) {
    // This device's acknowledged saves moved the server row from stamp 5 (and before it 3) to 7.
    const StampCase cases[] = {
        {"own replaced stamp, stored row unchanged since", 5, 7, 7},
        {"an earlier own stamp", 3, 7, 7},
        {"another device changed the row since", 5, 9, 5},
        {"a stamp this device never replaced", 4, 7, 4},
        {"already current", 7, 7, 7},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        MedPatient p = samplePatient();
        run(MedStore::save(p));
        run(db->exec("UPDATE MedPatient SET ServerStamp = ? WHERE Id = ?", {c.storedStamp, p.Id}));
        // The first part lists the replaced stamps and the second is the latest one. Membership is
        // exact, which is why 4 is not repaired although it lies between 3 and 5.
        med_store::_ownPatientStamps().insert(p.Id, med_store::OwnStamps{{3, 5}, 7});

        p.ServerStamp = c.copyStamp;
        run(MedStore::save(p));
        EXPECT_EQ(p.ServerStamp, c.expected);
        // The row takes the copy's stamp even when that is lower: in the third case the stored 9
        // becomes 5.
        EXPECT_EQ(value("SELECT ServerStamp FROM MedPatient WHERE Id = ?", {p.Id}).toLongLong(), c.expected);
        EXPECT_EQ(payloadOf(outbox().last())["BaseStamp"], c.expected);
    }
}

// The write of a patient binds its values by position: they must be the row's, column for column.
TEST_F(MedStoreSaveTest, APatientsUpsertValuesAreItsRowsColumnForColumn) {
    MedPatient full = samplePatient();
    full.Id = u8("p1");
    full.FileNo = 12;
    full.BirthDate = QDateTime(QDate(1990, 1, 2), QTime(0, 0));
    full.GuardianId = u8("g1");
    full.IsDeceased = true;
    full.Dirty = true;
    full.ServerStamp = 9;
    // Nothing is saved in this test, so the JSON fields that a save would fill are set by hand.
    full.SafetyJson = MedPatient::safetyJsonOf(full.Safety);
    full.CoversJson = InsCover::jsonOf(full.Covers);
    // The default record covers unset values and the full one covers set values. A column added to
    // toRow but not to the hand-ordered value list, or put in a different place there, makes these
    // comparisons fail.
    for (const MedPatient& p : {MedPatient(), full}) {
        const auto [sql, values] = ClinicDb::upsertStmt("MedPatient", p.toRow().toMap());
        EXPECT_EQ(med_store::_patientUpsertSql(), sql);
        EXPECT_EQ(med_store::_patientUpsertValues(p), values);
    }
}

TEST_F(MedStoreSaveTest, NewVisitIsWrittenWithOneOutboxEntry) {
    MedVisit v = sampleVisit();
    // The prescription has no Id; because it has a line, the save must give it one.
    v.Rx =
        MedRx(QString(), u8("بعد الأكل"), QString(), {MedRxLine{u8("Paracetamol"), u8("tab"), u8("500 mg")}});
    run(MedStore::saveVisit(v));

    ASSERT_EQ(v.Id.size(), 36);
    ASSERT_TRUE(v.Rx);
    EXPECT_EQ(v.Rx->Id.size(), 36);
    EXPECT_EQ(v.CreatedAt, medStoreSaveFixedNow);
    EXPECT_EQ(v.UpdatedAt, medStoreSaveFixedNow);
    EXPECT_EQ(v.Scope, "clinic-a");
    EXPECT_TRUE(v.Dirty);

    const DbRow row = rows("SELECT * FROM MedVisit WHERE Id = ?", {v.Id}).value(0);
    EXPECT_EQ(row.value("Dirty").toInt(), 1);
    EXPECT_EQ(row.value("Scope").toString(), "clinic-a");
    EXPECT_EQ(row.value("DxJson").toString(), v.DxJson);
    EXPECT_EQ(row.value("RxJson").toString(), v.RxJson);
    EXPECT_TRUE(v.RxJson.contains("Paracetamol"));

    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "visit");
    EXPECT_EQ(ops[0].recordId, v.Id);
    // The description is the visit date, a space, then the diagnoses joined with an Arabic comma.
    // A coded diagnosis shows code and text, an uncoded one only its text.
    EXPECT_EQ(ops[0].descr, u8("2026-03-04 J00 Common cold، حمى"));
    EXPECT_EQ(ops[0].payloadJson, jsontext::dump(v.payload()));
}

// A prescription with no lines stays on the record but gets no Id. With no diagnoses the
// description is just the date and its separating space, so the trailing space is expected.
TEST_F(MedStoreSaveTest, VisitWithoutDiagnosesOrPrescriptionLines) {
    MedVisit v = sampleVisit();
    v.Dx.clear();
    v.Rx = MedRx();
    run(MedStore::saveVisit(v));
    EXPECT_TRUE(v.Rx->Id.isEmpty());
    EXPECT_EQ(outbox()[0].descr, "2026-03-04 ");
}

TEST_F(MedStoreSaveTest, SavingAVisitTwiceLeavesOneEntryWithTheLaterPayload) {
    MedVisit v = sampleVisit();
    run(MedStore::saveVisit(v));
    const QString id = v.Id;
    v.Complaint = u8("صداع");
    run(MedStore::saveVisit(v));
    EXPECT_EQ(v.Id, id);
    EXPECT_EQ(value("SELECT Complaint FROM MedVisit WHERE Id = ?", {id}).toString(), v.Complaint);
    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(payloadOf(ops[0])["Complaint"], v.Complaint.toStdString());
}

// Covers both kinds of failure: an edit must leave the stored complaint and its waiting entry as
// they were, and a new visit must leave no row, so the count stays at 1.
TEST_F(MedStoreSaveTest, AFailedVisitSaveKeepsNothing) {
    MedVisit v = sampleVisit();
    run(MedStore::saveVisit(v));
    failInsertsInto("PendingOp");
    MedVisit edited = v;
    edited.Complaint = u8("صداع");
    EXPECT_ANY_THROW(run(MedStore::saveVisit(edited)));
    EXPECT_EQ(value("SELECT Complaint FROM MedVisit WHERE Id = ?", {v.Id}).toString(), v.Complaint);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(payloadOf(outbox()[0])["Complaint"], v.Complaint.toStdString());

    MedVisit fresh = sampleVisit();
    EXPECT_ANY_THROW(run(MedStore::saveVisit(fresh)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedVisit").toInt(), 1);
}

TEST_F(MedStoreSaveTest, AVisitSaveKeepsTheStoredBillWhateverTheCopyHolds) {
    // 0 is a visit without a bill and 44 one with a bill; the stored bill fields must win in both.
    for (const long long billIid : {0LL, 44LL}) {
        SCOPED_TRACE(billIid);
        MedVisit v = sampleVisit();
        v.Charges = {MedCharge{1, u8("Consultation"), 1, 100, 0}};
        run(MedStore::saveVisit(v));
        // The bill fields are written straight to the row, since a visit save does not carry them
        // over from the copy.
        run(db->exec(
            "UPDATE MedVisit SET BillIid = ?, BillTotal = 120.5, Paid = 50, PendingPaid = 10, BillQueued = "
            "1, "
            "BillIns = 30, BillGross = 150, BillMoved = 5, BillComp = 'comp-1', BillApproval = 'A-9', "
            "BillClaim = 2, PayCover = 'cov-1', PayManual = 1, PayEst = 15 WHERE Id = ?",
            {billIid, v.Id}));

        // The copy disagrees with the row on the bill fields, while the changed complaint proves
        // that the save did go through and was not simply skipped.
        MedVisit edited = v;
        edited.BillIid = 0;
        edited.BillTotal = 0;
        edited.Paid = 999;
        edited.PendingPaid = 0;
        edited.BillQueued = false;
        edited.BillIns = 0;
        edited.BillGross = 0;
        edited.BillMoved = 0;
        edited.BillComp.clear();
        edited.BillApproval = u8("changed");
        edited.BillClaim = 0;
        edited.PayCover.clear();
        edited.PayManual = false;
        edited.PayEst = -1;
        edited.Complaint = u8("صداع");
        run(MedStore::saveVisit(edited));

        const DbRow row = rows("SELECT * FROM MedVisit WHERE Id = ?", {v.Id}).value(0);
        EXPECT_EQ(row.value("Complaint").toString(), edited.Complaint);
        EXPECT_EQ(row.value("BillIid").toLongLong(), billIid);
        EXPECT_DOUBLE_EQ(row.value("BillTotal").toDouble(), 120.5);
        EXPECT_DOUBLE_EQ(row.value("Paid").toDouble(), 50);
        EXPECT_DOUBLE_EQ(row.value("PendingPaid").toDouble(), 10);
        EXPECT_EQ(row.value("BillQueued").toInt(), 1);
        EXPECT_DOUBLE_EQ(row.value("BillIns").toDouble(), 30);
        EXPECT_DOUBLE_EQ(row.value("BillGross").toDouble(), 150);
        EXPECT_DOUBLE_EQ(row.value("BillMoved").toDouble(), 5);
        EXPECT_EQ(row.value("BillComp").toString(), "comp-1");
        EXPECT_EQ(row.value("BillApproval").toString(), "A-9");
        EXPECT_EQ(row.value("BillClaim").toInt(), 2);
        EXPECT_EQ(row.value("PayCover").toString(), "cov-1");
        EXPECT_EQ(row.value("PayManual").toInt(), 1);
        EXPECT_DOUBLE_EQ(row.value("PayEst").toDouble(), 15);

        // The record now holds the stored state, as the screen should show it.
        EXPECT_EQ(edited.BillIid, billIid);
        EXPECT_TRUE(edited.BillQueued);
        EXPECT_DOUBLE_EQ(edited.Paid, 50);
        EXPECT_EQ(edited.BillApproval, "A-9");
        EXPECT_EQ(edited.PayCover, "cov-1");
        EXPECT_TRUE(edited.PayManual);
        EXPECT_DOUBLE_EQ(edited.PayEst, 15);
    }
}

TEST_F(MedStoreSaveTest, AnOpenVisitCarriesTheEstimatedPayerBackToTheCaller) {
    // The copy says a cover was chosen by hand, but the stored row (the payer pass's) says nothing was.
    MedVisit v = sampleVisit();
    v.Charges = {MedCharge{1, u8("Consultation"), 1, 100, 0}};
    v.PayCover = u8("cov-x");
    v.PayManual = true;
    v.PayEst = 12;
    run(MedStore::saveVisit(v));
    const DbRow row = rows("SELECT PayCover, PayManual, PayEst FROM MedVisit WHERE Id = ?", {v.Id}).value(0);
    // Compared with the row instead of fixed values, because the point is that the caller and the
    // database agree after the save.
    EXPECT_EQ(v.PayCover, row.value("PayCover").toString());
    EXPECT_EQ(v.PayManual, row.value("PayManual").toInt() == 1);
    EXPECT_DOUBLE_EQ(v.PayEst, row.value("PayEst").toDouble());
    // Insurance is off, so the re-estimate leaves no cover as payer.
    EXPECT_TRUE(v.PayCover.isEmpty());
}

TEST_F(MedStoreSaveTest, APatientSaveReestimatesThatPatientsOpenBillsOnly) {
    MedPatient p = samplePatient();
    p.Id = u8("p1");
    // Builds visits with chosen Ids, so that the SQL and the estimate lookup below can name them
    // directly.
    const auto visitOf = [](const char* id, const char* patientId) {
        MedVisit v = sampleVisit();
        v.Id = u8(id);
        v.PatientId = u8(patientId);
        v.Charges = {MedCharge{1, u8("Consultation"), 1, 40, 0}};
        return v;
    };
    // Saved while the clinic has no bill rule: no estimate yet.
    for (MedVisit v : {visitOf("own", "p1"), visitOf("billed", "p1"), visitOf("other", "p2")})
        run(MedStore::saveVisit(v));
    // Giving this visit a bill takes it out of the open ones, though it belongs to the same
    // patient as "own".
    run(db->exec("UPDATE MedVisit SET BillIid = 5 WHERE Id = 'billed'"));

    med().billRule = BillRule{};
    applyMed();
    run(MedStore::save(p));

    const auto estimate = [this](const char* id) {
        return value("SELECT PayEst FROM MedVisit WHERE Id = ?", {u8(id)}).toDouble();
    };
    // The single charge of 40 becomes the estimate of the open visit. The billed visit and the
    // other patient's visit keep -1, the value for no estimate.
    EXPECT_DOUBLE_EQ(estimate("own"), 40);
    EXPECT_DOUBLE_EQ(estimate("billed"), -1);
    EXPECT_DOUBLE_EQ(estimate("other"), -1);
}

// The same layout as StampCase, but for visit versions.
struct VersionCase {
    const char* name;
    long long copyVersion;
    long long storedVersion;
    long long expected;
};

// Own visit saves are kept as a range, not a list: a copy at 2, 3 or 4 is brought to 5 as long as
// the row is still at 5. Version 1 lies below the range and 0 was never acknowledged, so both
// stay. With the row at 6 another change has come in, and a copy at 3 stays at 3.
TEST_F(MedStoreSaveTest, AVisitCopyThatOwnAcknowledgedSavesPassedTakesTheLatestVersion) {
    // This device's acknowledged saves moved the visit from version 2 up to version 5.
    const VersionCase cases[] = {
        {"a version inside the own chain", 3, 5, 5},
        {"the chain's first base", 2, 5, 5},
        {"below the first base", 1, 5, 1},
        {"never acknowledged", 0, 5, 0},
        {"already the latest", 5, 5, 5},
        {"another device changed the visit since", 3, 6, 3},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MedVisit v = sampleVisit();
        run(MedStore::saveVisit(v));
        run(db->exec("UPDATE MedVisit SET Version = ? WHERE Id = ?", {c.storedVersion, v.Id}));
        med_store::_ownVisitSteps().insert(v.Id, med_store::OwnSteps{2, 5});

        v.Version = c.copyVersion;
        run(MedStore::saveVisit(v));
        EXPECT_EQ(v.Version, c.expected);
        EXPECT_EQ(value("SELECT Version FROM MedVisit WHERE Id = ?", {v.Id}).toLongLong(), c.expected);
        EXPECT_EQ(payloadOf(outbox().last())["BaseVersion"], c.expected);
    }
}

// Version 3 lies inside the range 2 to 5, but there is no stored row at version 5 to confirm it,
// so the version is left alone.
TEST_F(MedStoreSaveTest, ANewVisitIsNotRepairedByAnOwnChain) {
    MedVisit v = sampleVisit();
    v.Id = u8("visit-not-stored");
    v.Version = 3;
    med_store::_ownVisitSteps().insert(v.Id, med_store::OwnSteps{2, 5});
    run(MedStore::saveVisit(v));
    EXPECT_EQ(v.Version, 3);
    EXPECT_EQ(v.CreatedAt, recordEpoch());  // an Id given by the caller keeps the record's own times
}

// The second patient is saved with a number the first already holds, so the save itself does not
// refuse duplicates; findByIdent is the separate check for them.
TEST_F(MedStoreSaveTest, FindByIdentFindsAnotherPatientHoldingTheDocument) {
    MedPatient sara = samplePatient();
    run(MedStore::save(sara));
    MedPatient other = samplePatient();
    other.Name = u8("Other");
    other.Idents = {ident("SY", 1, "01020304")};
    run(MedStore::save(other));

    const auto find = [](const char* scope, const char* country, int type, const char* number,
                         const QString& except) {
        return run(MedStore::findByIdent(u8(scope), u8(country), type, u8(number), except));
    };
    // Both hold national number 01020304: the check of one finds the other.
    const auto hit = find("clinic-a", "SY", 1, "01020304", sara.Id);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Id, other.Id);
    // The match comes back without its identity list, so a caller must not take the empty list as
    // the patient having no documents, nor save this record as it stands: an empty list removes
    // the stored ones.
    EXPECT_TRUE(hit->Idents.isEmpty());

    EXPECT_FALSE(find("clinic-a", "SY", 2, "N12345", sara.Id));   // only the excepted patient holds it
    // A null QString matters here because in SQL a comparison with NULL is never true: an
    // unguarded "Id <> ?" would hide every patient. Null and empty must both mean no exception.
    EXPECT_TRUE(find("clinic-a", "SY", 2, "N12345", QString()));  // a missing Id excepts nobody
    EXPECT_TRUE(find("clinic-a", "SY", 2, "N12345", u8("")));
    // The trailing space alone prevents a match, so callers must pass the number already in its
    // normal form.
    EXPECT_FALSE(find("clinic-a", "SY", 1, "01020304 ", QString()));  // the number is compared as given
    // Each of the last three lookups changes one part of the key, the type, the country or the
    // scope, to show that all of them must match.
    EXPECT_FALSE(find("clinic-a", "SY", 3, "01020304", QString()));
    EXPECT_FALSE(find("clinic-a", "LB", 1, "01020304", QString()));
    EXPECT_FALSE(find("clinic-b", "SY", 1, "01020304", QString()));
}

}  // namespace
