// Every stored record type read from its row and written again: the same values come back, a
// defaulted column reads its default, and a bad column fails with the text naming it.
#include <gtest/gtest.h>

#include <cmath>

#include "data/records/med_appt.h"
#include "data/records/med_attachment.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"

namespace {

// Rows as the records write them: whole numbers in the member's width, truth values as 1 or 0,
// times as their stored text and NULL as the invalid value.
QVariantMap patientSample() {
    // The columns hold non-empty, non-zero values, so one that is lost on the way does not pass
    // for a blank. Number widths matter: FileNo and ServerStamp are 64-bit while Gender and the
    // marks are int, and the round trip compares types too.
    return {{"Id", "p1"},
            {"Scope", "clinic1"},
            {"FileNo", qlonglong(17)},
            {"Name", QString::fromUtf8("سارة")},
            {"NameEn", "Sara"},
            {"FatherName", "Omar"},
            {"MotherName", "Huda"},
            {"Gender", 2},
            {"BirthDate", "1990-03-05T00:00:00"},
            {"Phone", "0999"},
            {"Phone2", "0988"},
            {"Country", "LB"},
            {"City", "Homs"},
            {"Region", "Centre"},
            {"Address", "Main street"},
            {"BloodType", "A+"},
            {"GuardianId", "g1"},
            {"GuardianRelation", "father"},
            {"IsDeceased", 1},
            {"Notes", "none"},
            {"RegistryState", 1},
            {"CreatedAt", "2026-03-01T08:00:00"},
            {"UpdatedAt", "2026-03-02T09:30:00"},
            {"ServerStamp", qlonglong(55)},
            {"Dirty", 1},
            {"SafetyJson", R"([{"Kind":1,"Text":"Penicillin","Code":""}])"},
            {"CoversJson", R"([{"id":"ab12","compId":"co1"}])"}};
}

QVariantMap billSample() {
    // The billing columns that appointments and visits have in common. Both samples start from
    // this map, so a new shared column is added once, here.
    return {{"BillIns", 12.5},   {"BillGross", 40.0},      {"BillMoved", 2.25},
            {"BillComp", "co1"}, {"BillApproval", "AP-7"}, {"BillClaim", 2},
            {"PayCover", "c1"},  {"PayManual", 1},         {"PayEst", 7.5}};
}

QVariantMap apptSample() {
    // The appointment's own columns are merged into the billing ones. On a repeated key the later
    // insert would replace the billing value, so the two sets must stay apart.
    QVariantMap row = billSample();
    row.insert({{"Id", "a1"},
                {"Scope", "clinic1"},
                {"PatientId", "p1"},
                {"PatientName", "Sara"},
                {"Phone", "0999"},
                {"DoctorUser", "dr"},
                {"DoctorName", "Dr Omar"},
                {"StartAt", "2026-03-04T09:30:00"},
                {"DurationMin", 20},
                {"Kind", "followup"},
                {"Status", 1},
                {"QueueDate", "2026-03-04T00:00:00"},
                {"QueueNo", qlonglong(9)},
                {"LocalQueueNo", qlonglong(3)},
                {"ArrivedAt", "2026-03-04T09:25:10"},
                {"VisitId", "v1"},
                {"Notes", "late"},
                {"ServerStamp", qlonglong(21)},
                {"Dirty", 1},
                {"DeptId", "lab"},
                {"ForDoctor", "dr2"},
                {"ChargesJson", R"([{"SrvID":12,"Text":"CBC","Qty":2.0,"Price":10.0,"Discount":0.0}])"},
                {"BillIid", qlonglong(4)},
                {"BillTotal", 30.0},
                {"Paid", 10.0},
                {"PendingPaid", 5.0},
                {"BillQueued", 1},
                {"HasResult", 1}});
    return row;
}

QVariantMap visitSample() {
    // The measures such as BpSys are 64-bit here, whereas Status and the marks are int. RxJson
    // leaves out keys that pack() writes, such as Form and Dose, so the round trip holds only
    // while toRow() hands back the text as it was read and does not pack again. Template is
    // "child", which is not one of the built-in template ids: reading a row does not check it.
    QVariantMap row = billSample();
    row.insert({{"Id", "v1"},
                {"Scope", "clinic1"},
                {"PatientId", "p1"},
                {"DoctorUid", qlonglong(42)},
                {"DoctorName", "Dr Omar"},
                {"DoctorUser", "omar"},
                {"VisitDate", "2026-03-01T10:15:00"},
                {"Template", "child"},
                {"Complaint", "Cough"},
                {"History", "two days"},
                {"Exam", "wheeze"},
                {"Plan", "rest"},
                {"Notes", "call back"},
                {"BpSys", qlonglong(120)},
                {"BpDia", qlonglong(80)},
                {"Pulse", qlonglong(72)},
                {"SpO2", qlonglong(97)},
                {"TempC", 37.5},
                {"WeightKg", 71.5},
                {"HeightCm", 172.0},
                {"TemplateJson", R"({"a":1})"},
                {"FollowUp", "2026-03-03T00:00:00"},
                {"Status", 1},
                {"CancelReason", "moved"},
                {"Version", qlonglong(3)},
                {"CreatedAt", "2026-03-01T10:00:00"},
                {"UpdatedAt", "2026-03-01T11:00:00"},
                {"ServerStamp", qlonglong(8)},
                {"Dirty", 1},
                {"DxJson", R"([{"Code":"J20","Text":"Acute bronchitis","IsPrimary":true}])"},
                {"RxJson", R"({"Id":"rx1","Notes":"","VerifyCode":"","Lines":[{"Drug":"Amoxicillin"}]})"},
                {"ChargesJson", R"([{"SrvID":1,"Text":"Visit","Qty":1.0,"Price":20.0,"Discount":0.0}])"},
                {"DevicesJson", R"([{"DevId":"d1","Name":"ECG","At":"","Result":"normal"}])"},
                {"BillIid", qlonglong(6)},
                {"BillTotal", 20.0},
                {"Paid", 15.0},
                {"PendingPaid", 5.0},
                {"BillQueued", 1}});
    return row;
}

QVariantMap resultSample() {
    // Lab and Used hold JSON but are compared as plain text, so even a change of spacing or key
    // order would show as a difference.
    return {{"Id", "r1"},
            {"Scope", "clinic1"},
            {"ApptId", "t1"},
            {"PatientId", "p1"},
            {"DeptId", "lab"},
            {"Text", "Normal"},
            {"Lab", R"({"v":[],"note":"fasting"})"},
            {"Used", R"([{"n":"Gauze","a":"2"}])"},
            {"CreatedBy", "tech"},
            {"CreatedByName", "Lab Tech"},
            {"CreatedAt", "2026-03-03T09:30:00"},
            {"ServerStamp", qlonglong(8)},
            {"Dirty", 1}};
}

QVariantMap attachmentSample() {
    // VisitId, ApptId and FormId are filled here although they may be NULL; the case table below
    // covers their absence.
    return {{"Id", "f1"},
            {"Scope", "clinic1"},
            {"PatientId", "p1"},
            {"VisitId", "v1"},
            {"ApptId", "t1"},
            {"Kind", "xray"},
            {"Caption", "chest"},
            {"FileName", "chest.jpg"},
            {"Mime", "image/png"},
            {"SizeBytes", qlonglong(123456)},
            {"Sha256", "ab"},
            {"Removed", 1},
            {"TakenAt", "2026-03-02T08:00:00"},
            {"CreatedBy", "tech"},
            {"FormId", "s1"},
            {"ServerStamp", qlonglong(4)},
            {"Dirty", 1}};
}

template <class R>
QVariantMap writtenAgain(const QVariantMap& row) {
    // A RowError from fromRow passes straight through, which the failing cases rely on.
    return R::fromRow(row).toRow().toMap();
}

template <class R>
QVariantMap blankRow() {
    // The row that a newly constructed record writes. The round-trip test feeds it back to
    // fromRow, so the defaults of a type must themselves satisfy its required columns.
    return R().toRow().toMap();
}

// Plain function pointers hide the record's C++ type, so one loop can run over records that share
// no base class. The name only serves failure messages.
struct RecordType {
    const char* name;
    QVariantMap (*sample)();
    QVariantMap (*blank)();
    QVariantMap (*again)(const QVariantMap&);
};

// These are named objects and not just entries of the array because each row case below refers to
// its type by reference.
const RecordType kPatient{"patient", patientSample, blankRow<MedPatient>, writtenAgain<MedPatient>};
const RecordType kAppt{"appointment", apptSample, blankRow<MedAppt>, writtenAgain<MedAppt>};
const RecordType kVisit{"visit", visitSample, blankRow<MedVisit>, writtenAgain<MedVisit>};
const RecordType kResult{"result", resultSample, blankRow<MedResult>, writtenAgain<MedResult>};
const RecordType kAttachment{"attachment", attachmentSample, blankRow<MedAttachment>,
                             writtenAgain<MedAttachment>};
// The list the round-trip test walks. A new record type needs an entry here as well as cases of
// its own in the table below.
const RecordType kRecordTypes[] = {kPatient, kAppt, kVisit, kResult, kAttachment};

// The same value of the same type: a real written where an integer was is a change of the row.
bool sameValue(const QVariant& a, const QVariant& b) {
    // QVariant's own comparison converts between number types, so an int 2 equals a 64-bit 2 and a
    // real 2.0. Comparing typeId first is what catches a column that changed its width or kind.
    // Two invalid values have the same type and are equal, so NULL matches NULL.
    return a.typeId() == b.typeId() && a == b;
}

TEST(RecordRows, ARowReadAndWrittenAgainGivesTheSameValues) {
    for (const RecordType& t : kRecordTypes) {
        // The filled row shows that values survive, and the blank row that defaults and NULLs do.
        for (const QVariantMap& row : {t.sample(), t.blank()}) {
            const QVariantMap again = t.again(row);
            // The keys are compared first because value() returns an invalid variant for an absent
            // key. Without this check, a dropped column would pass for one that is NULL.
            EXPECT_EQ(again.keys(), row.keys()) << t.name;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                EXPECT_TRUE(sameValue(again.value(it.key()), it.value()))
                    << t.name << " " << it.key().toStdString() << ": "
                    << again.value(it.key()).toString().toStdString() << " for "
                    << it.value().toString().toStdString();
        }
    }
}

const QVariant kGone;                                 // the column is left out of the row
// A variant holding nullptr is null but still valid, while kGone is invalid. The isValid() test in
// the loop below depends on that difference to tell a NULL column from an absent one. Both
// constants must stay above kRowCases, because objects in one file are initialised in order and
// the table copies them.
const QVariant kNull = QVariant::fromValue(nullptr);  // the column is NULL

// One edit of a sample row and its outcome. A case with a failure text is finished once that text
// matches, so `written` has no effect there. Otherwise `written` must name each changed column,
// because columns it does not name are expected to keep the sample's value.
struct RowCase {
    // A reference, so the named type objects above have to outlive the table.
    const RecordType& type;
    const char* name;
    QVariantMap changes;  // kGone removes the column
    // The failure's text; when none, the columns of `written` take these values once read and written.
    const char* fails = nullptr;
    // NULL is written here as QVariant(), the form in which records write it, and not as kNull,
    // which stands for NULL in the input.
    QVariantMap written = {};
};

// An unreadable time fails in a required column such as CreatedAt but becomes NULL in an optional
// one such as BirthDate. The same column can differ by record: a NULL BillTotal reads 0.0 for an
// appointment and fails for a visit. Whole numbers are accepted for reals, so Paid 10 becomes
// 10.0, but FileNo 3.0 is refused. BillClaim is looser: 3.0 reads as 3, and 1e300 or NaN as 0.
// With several bad columns the first one read is reported, and an appointment's own columns come
// before the bill's.
const RowCase kRowCases[] = {
    {kPatient, "no covers read as the empty list", {{"CoversJson", kNull}}, nullptr, {{"CoversJson", "[]"}}},
    {kPatient, "covers that are a number", {{"CoversJson", 5}}, "column CoversJson is not text"},
    {kPatient, "a guardian that is a number", {{"GuardianId", 5}}, "column GuardianId is not text"},
    {kPatient, "no guardian", {{"GuardianId", kGone}}, nullptr, {{"GuardianId", QVariant()}}},
    {kPatient, "a real file number", {{"FileNo", 3.0}}, "column FileNo is not an integer"},
    {kPatient, "a wide gender", {{"Gender", qlonglong(2)}}, nullptr, {{"Gender", 2}}},
    {kPatient,
     "a birth date that does not read",
     {{"BirthDate", "unknown"}},
     nullptr,
     {{"BirthDate", QVariant()}}},
    {kPatient,
     "a creation time that does not read",
     {{"CreatedAt", "soon"}},
     "column CreatedAt is not a time"},
    {kPatient, "no name", {{"Name", kGone}}, "column Name is missing"},
    {kPatient, "a truth of another value", {{"IsDeceased", 2}}, nullptr, {{"IsDeceased", 0}}},
    {kPatient, "two bad columns", {{"UpdatedAt", "never"}, {"Name", 5}}, "column Name is not text"},

    {kAppt, "a start that does not read", {{"StartAt", "never"}}, "column StartAt is not a time"},
    {kAppt, "a booking by name", {{"PatientId", kNull}}, nullptr, {{"PatientId", QVariant()}}},
    {kAppt, "a status as text", {{"Status", "1"}}, "column Status is not an integer"},
    {kAppt,
     "a queue date that does not read",
     {{"QueueDate", "today"}},
     nullptr,
     {{"QueueDate", QVariant()}}},
    {kAppt,
     "no ticket columns",
     {{"DeptId", kNull}, {"ForDoctor", kGone}, {"ChargesJson", kNull}},
     nullptr,
     {{"DeptId", ""}, {"ForDoctor", ""}, {"ChargesJson", "[]"}}},
    {kAppt, "charges that are a number", {{"ChargesJson", 5}}, "column ChargesJson is not text"},
    {kAppt,
     "no bill yet",
     {{"BillIid", kNull}, {"BillTotal", kNull}, {"Paid", kGone}, {"PendingPaid", kNull}},
     nullptr,
     {{"BillIid", qlonglong(0)}, {"BillTotal", 0.0}, {"Paid", 0.0}, {"PendingPaid", 0.0}}},
    {kAppt, "a bill id as a real", {{"BillIid", 4.0}}, "column BillIid is not an integer"},
    {kAppt, "a bill total as text", {{"BillTotal", "30"}}, "column BillTotal is not a number"},
    {kAppt, "a whole paid amount", {{"Paid", 10}}, nullptr, {{"Paid", 10.0}}},
    {kAppt,
     "no payer columns",
     {{"BillIns", kNull}, {"BillComp", kGone}, {"BillClaim", kNull}, {"PayManual", kNull}, {"PayEst", kNull}},
     nullptr,
     {{"BillIns", 0.0}, {"BillComp", ""}, {"BillClaim", 0}, {"PayManual", 0}, {"PayEst", -1.0}}},
    {kAppt, "a claim state as a real", {{"BillClaim", 3.0}}, nullptr, {{"BillClaim", 3}}},
    {kAppt, "a claim state past an int", {{"BillClaim", 1e300}}, nullptr, {{"BillClaim", 0}}},
    {kAppt, "a claim state that is not a number", {{"BillClaim", std::nan("")}}, nullptr, {{"BillClaim", 0}}},
    {kAppt, "a claim state as text", {{"BillClaim", "2"}}, "column BillClaim is not a number"},
    {kAppt, "a payer company that is a number", {{"BillComp", 3}}, "column BillComp is not text"},
    {kAppt,
     "the appointment's columns fail before the bill's",
     {{"PayEst", "x"}, {"HasResult", 1}, {"Id", kGone}},
     "column Id is missing"},

    {kVisit, "a real pressure", {{"BpSys", 120.5}}, "column BpSys is not an integer"},
    {kVisit,
     "no measures",
     {{"Pulse", kNull}, {"TempC", kGone}, {"HeightCm", kNull}},
     nullptr,
     {{"Pulse", QVariant()}, {"TempC", QVariant()}, {"HeightCm", QVariant()}}},
    {kVisit, "a whole weight", {{"WeightKg", 70}}, nullptr, {{"WeightKg", 70.0}}},
    {kVisit, "a temperature as text", {{"TempC", "warm"}}, "column TempC is not a number"},
    {kVisit, "no bill total", {{"BillTotal", kNull}}, "column BillTotal is missing"},
    {kVisit, "no bill id", {{"BillIid", kGone}}, "column BillIid is missing"},
    {kVisit,
     "no doctor's user or devices",
     {{"DoctorUser", kNull}, {"DevicesJson", kGone}},
     nullptr,
     {{"DoctorUser", ""}, {"DevicesJson", ""}}},
    {kVisit, "no prescription text", {{"RxJson", kNull}}, "column RxJson is missing"},
    {kVisit,
     "a follow-up that does not read",
     {{"FollowUp", "someday"}},
     nullptr,
     {{"FollowUp", QVariant()}}},
    {kVisit,
     "a change time that does not read",
     {{"UpdatedAt", "yesterday"}},
     "column UpdatedAt is not a time"},
    {kVisit, "a payer estimate as text", {{"PayEst", "7"}}, "column PayEst is not a number"},

    {kResult,
     "no lab sheet or materials",
     {{"Lab", kNull}, {"Used", kGone}},
     nullptr,
     {{"Lab", ""}, {"Used", ""}}},
    {kResult, "materials that are a number", {{"Used", 7}}, "column Used is not text"},
    {kResult, "no writer's name", {{"CreatedByName", kGone}}, "column CreatedByName is missing"},
    {kResult, "a stamp as text", {{"ServerStamp", "8"}}, "column ServerStamp is not an integer"},
    {kResult, "a true dirty mark", {{"Dirty", true}}, nullptr, {{"Dirty", 1}}},
    {kResult, "a creation time that does not read", {{"CreatedAt", "now"}}, "column CreatedAt is not a time"},

    {kAttachment, "a size as text", {{"SizeBytes", "12"}}, "column SizeBytes is not an integer"},
    {kAttachment, "an empty taking time", {{"TakenAt", ""}}, "column TakenAt is not a time"},
    {kAttachment,
     "not tied to a visit or ticket",
     {{"VisitId", kNull}, {"ApptId", kGone}},
     nullptr,
     {{"VisitId", QVariant()}, {"ApptId", QVariant()}}},
    {kAttachment, "a ticket id that is a number", {{"ApptId", 3}}, "column ApptId is not text"},
    {kAttachment, "no removal mark", {{"Removed", kGone}}, nullptr, {{"Removed", 0}}},
    {kAttachment, "no kind", {{"Kind", kNull}}, "column Kind is missing"},
    {kAttachment, "made from no consent form", {{"FormId", kGone}}, nullptr, {{"FormId", QVariant()}}},
    {kAttachment, "a form id that is a number", {{"FormId", 2}}, "column FormId is not text"},
};

TEST(RecordRows, DefaultedColumnsReadTheirDefaultAndBadColumnsFailWithTheirText) {
    for (const RowCase& c : kRowCases) {
        const std::string name = std::string(c.type.name) + ": " + c.name;
        // Each case edits its own new sample, so changes do not pile up from one case to the next.
        QVariantMap row = c.type.sample();
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) {
            // Guards the table against a misspelt column: removing a key that is not there does
            // nothing, and the case would then test an unchanged row. As an ASSERT it ends the
            // whole test, so the cases after it do not run.
            ASSERT_TRUE(row.contains(it.key())) << name << ": no column " << it.key().toStdString();
            // kGone fails this check and its column is removed. kNull passes it and is stored as a
            // NULL value, so the reader meets the two kinds of absence separately.
            if (it.value().isValid())
                row.insert(it.key(), it.value());
            else
                row.remove(it.key());
        }
        if (c.fails) {
            // Caught by hand because the message has to be compared, not just the type. An
            // exception of another type is not caught here and fails the test as a whole.
            try {
                c.type.again(row);
                // Reached only when the bad row was accepted. It records the failure without
                // leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << name << ": read without failing";
            } catch (const RowError& e) {
                // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare
                // their addresses. The full text is pinned, including the name of the column.
                EXPECT_STREQ(e.what(), c.fails) << name;
            }
            // A failing case has no written row to compare.
            continue;
        }
        const QVariantMap again = c.type.again(row);
        // Starts from the untouched sample, not from the edited row. For the wide gender the input
        // is a 64-bit 2 while the expected value is an int 2, so the test shows that the record
        // restores the member's width.
        QVariantMap expected = c.type.sample();
        for (auto it = c.written.cbegin(); it != c.written.cend(); ++it)
            expected.insert(it.key(), it.value());
        // A column taken out of the input must still be written: without GuardianId in the row,
        // the result has that key with a NULL value.
        EXPECT_EQ(again.keys(), expected.keys()) << name;
        // All columns are checked, not just the changed ones, so a bad or missing value that
        // disturbs a neighbouring column is caught as well.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_TRUE(sameValue(again.value(it.key()), it.value()))
                << name << ": " << it.key().toStdString() << " is "
                << again.value(it.key()).toString().toStdString();
    }
}

}  // namespace
