// The clinic server stand-in keeps records like a server: saves idempotent by record id with the
// members the push reads, one rising stamp, a change feed paged by the stamps with its data epoch,
// bills with invoice numbers, payments idempotent by payment id, and claim batches.
#include <QCryptographicHash>
#include <functional>
#include "clinic_stand_in_fixture.h"

#include "core/l10n/l10n.h"
#include "data/records/med_essentials.h"
#include "net/server_message.h"

using stand_in_test::StandInTest;
using testing_support::ClinicFault;
using testing_support::Family;
using testing_support::run;

namespace records_test {

using OJson = nlohmann::ordered_json;

// BaseStamp 0 belongs to a first save; an edit must carry the stamp of the copy it started from.
// The cover cov1 is what bills on a policy refer to, and its CompId is written "C1" while the
// server's company is "c1".
OJson patient(const QString& id, const QString& name) {
    return OJson{{"Covers",
                  OJson::array({{{"Id", "cov1"}, {"CompId", "C1"}, {"MemberNo", "M-77"}, {"Active", true}}})},
                 {"Id", id.toStdString()},
                 {"BaseStamp", 0},
                 {"Name", name.toStdString()},
                 {"Gender", 1},
                 {"BirthDate", "1980-05-01"},
                 {"Phone", "0933111222"},
                 {"Country", "SY"},
                 {"Idents", OJson::array()},
                 {"Safety", OJson::array()}};
}

// One charge with quantity 1 and no discount, so the price passed in is also the gross of the
// bill. The visit date lies in November 2026, inside the period the claim tests ask for.
OJson visit(const QString& id, const QString& patientId, double price, bool withRx = false) {
    // A default OJson is JSON null, so a visit without a prescription still sends the Rx member,
    // with null in it.
    OJson rx = withRx
                   ? OJson{{"Id", "rx1"}, {"Notes", ""}, {"Lines", OJson::array({{{"Drug", "Paracetamol"}}})}}
                   : OJson();
    return OJson{
        {"Id", id.toStdString()},
        {"PatientId", patientId.toStdString()},
        {"BaseVersion", 0},
        {"VisitDate", "2026-11-12T10:30:00"},
        {"Template", "general"},
        {"Complaint", "Cough"},
        {"Status", 1},
        {"Reason", ""},
        {"Dx", OJson::array()},
        {"Rx", rx},
        {"Charges",
         OJson::array(
             {{{"SrvID", 1}, {"Text", "Consultation"}, {"Qty", 1}, {"Price", price}, {"Discount", 0}}})},
        {"Devices", OJson::array()}};
}

// The patient, the doctor and the time are fixed, so tickets differ just by id, status and
// department. That leaves the department as the one thing that can separate two queues. The
// payload has no base member, so a ticket may be saved again without naming the copy it came from.
OJson ticket(const QString& id, int status, const QString& dept = "lab") {
    return OJson{{"Id", id.toStdString()},
                 {"PatientId", "p1"},
                 {"PatientName", "Huda"},
                 {"Phone", ""},
                 {"DoctorUser", "dr.sami"},
                 {"DoctorName", "Dr. Sami"},
                 {"StartAt", "2026-11-12T09:00:00"},
                 {"DurationMin", 15},
                 {"Kind", "exam"},
                 {"Status", status},
                 {"ArrivedAt", OJson()},
                 {"VisitId", OJson()},
                 {"Notes", ""},
                 {"DeptId", dept.toStdString()},
                 {"ForDoctor", ""}};
}

// One save path with a first payload and an edit of the same record. The members are those the
// reply must have in addition to its stamp.
struct SaveCase {
    const char* path;
    Family family;
    OJson payload;
    OJson changed;
    QStringList members;  // besides "stamp"
};

TEST_F(StandInTest, ASaveRepeatedWithOneIdKeepsOneRecordAndAnswersTheSameWhileAChangeTakesANewStamp) {
    OJson changedPatient = patient("p1", "Huda Ali");
    changedPatient["Phone"] = "0999";
    OJson changedVisit = visit("v1", "p1", 150);
    changedVisit["Complaint"] = "Cough and fever";
    const SaveCase cases[] = {
        {"Med/PatientSave",
         Family::Patients,
         patient("p1", "Huda Ali"),
         changedPatient,
         {"fileNo", "registryState"}},
        {"Med/VisitSave", Family::Visits, visit("v1", "p1", 150), changedVisit, {"version", "verifyCode"}},
        {"Med/ApptSave", Family::Appts, ticket("t1", 1), ticket("t1", 2), {"queueNo"}},
        {"Med/ResultSave",
         Family::Results,
         OJson{{"Id", "r1"}, {"ApptId", "t1"}, {"Text", "Hb 13"}},
         OJson{{"Id", "r1"}, {"ApptId", "t1"}, {"Text", "Hb 13.5"}},
         {}},
        {"Med/AttachSave",
         Family::Attachments,
         OJson{{"Id", "a1"}, {"PatientId", "p1"}, {"Kind", "photo"}, {"FileName", "x.jpg"}, {"Data", "AAEC"}},
         OJson{{"Id", "a1"}, {"PatientId", "p1"}, {"Kind", "photo"}, {"FileName", "y.jpg"}, {"Data", "AAEC"}},
         {}},
    };
    // The cases share one stand and run in order: the patient p1 and the ticket t1 are stored by
    // the time the visit and the result that name them are saved.
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Js first = save(c.path, c.payload);
        ASSERT_TRUE(first.b("ok"));
        EXPECT_GT(first.i("stamp"), 0);
        for (const QString& m : c.members) EXPECT_TRUE(first.has(m)) << m.toStdString();
        const Js again = save(c.path, c.payload);
        // The whole reply is compared, stamp included, so a repeat must not take a new stamp or
        // count a version up.
        EXPECT_EQ(again.raw(), first.raw());
        // A change made from the stored copy, as the device sends it.
        OJson change = c.changed;
        // Patients are edited from a stamp and visits from a version. The other three payloads
        // have neither member, and a save with the same id simply replaces what is stored.
        if (change.contains("BaseStamp")) change["BaseStamp"] = first.i("stamp");
        if (change.contains("BaseVersion")) change["BaseVersion"] = first.i("version");
        const Js changed = save(c.path, change);
        ASSERT_TRUE(changed.b("ok"));
        EXPECT_GT(changed.i("stamp"), first.i("stamp"));
        const QList<OJson> rows = stand.records().rows(clinic, c.family);
        // Three saves leave one row, and it bears the stamp of the last.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["ServerStamp"].get<long long>(), changed.i("stamp"));
    }
}

TEST_F(StandInTest, TheServerGivesFileNumbersVersionsQueueNumbersAndVerifyCodes) {
    const Js huda = save("Med/PatientSave", patient("p1", "Huda"));
    const Js omar = save("Med/PatientSave", patient("p2", "Omar"));
    // File numbers are consecutive: the second patient gets the first one's number plus 1.
    EXPECT_EQ(omar.i("fileNo"), huda.i("fileNo") + 1);
    OJson moved = patient("p1", "Huda");
    moved["Phone"] = "0944";
    // Without this the payload would still say BaseStamp 0 and count as an edit from an older
    // copy, which is refused.
    moved["BaseStamp"] = huda.i("stamp");
    EXPECT_EQ(save("Med/PatientSave", moved).i("fileNo"), huda.i("fileNo"));

    const Js plain = save("Med/VisitSave", visit("v1", "p1", 150));
    EXPECT_EQ(plain.i("version"), 1);
    // No prescription, no code: the optional is empty. The save after it adds the prescription
    // from version 1, becomes version 2 and is given a code.
    EXPECT_FALSE(plain.sn("verifyCode").has_value());
    OJson withRx = visit("v1", "p1", 150, true);
    withRx["BaseVersion"] = 1;
    const Js prescribed = save("Med/VisitSave", withRx);
    EXPECT_EQ(prescribed.i("version"), 2);
    EXPECT_FALSE(prescribed.s("verifyCode").isEmpty());

    // These saves depend on their order. t1 goes from booked (0) to number 1, t2 follows in the
    // same department with 2, t1 keeps 1 when its status moves on to 3, and t3 without a
    // department starts another queue at 1.
    EXPECT_EQ(save("Med/ApptSave", ticket("t1", 0)).i("queueNo"), 0);  // booked: no number yet
    EXPECT_EQ(save("Med/ApptSave", ticket("t1", 1)).i("queueNo"), 1);
    EXPECT_EQ(save("Med/ApptSave", ticket("t2", 1)).i("queueNo"), 2);
    EXPECT_EQ(save("Med/ApptSave", ticket("t1", 3)).i("queueNo"), 1);      // keeps its number
    EXPECT_EQ(save("Med/ApptSave", ticket("t3", 1, "")).i("queueNo"), 1);  // another department's queue
}

// One refusal in one language. The pair base and current differs by family: BaseStamp is filled
// from the reply's stamp, BaseVersion from its version.
struct StaleCase {
    const char* path;
    Family family;
    const char* base;     // the payload's member naming the copy the edit started from
    const char* current;  // the reply member of the stored copy's base
    const char* lang;
    const char* refusal;
};

// Each case plays two devices. Both edit from the first copy; the second device's edit is
// accepted, the first device's later one is refused and must leave no trace, and the same edit
// goes through once it names the newer copy as its base.
TEST_F(StandInTest, AnEditFromACopyOlderThanTheStoredOneIsRefusedByPatientNameAndChangesNothing) {
    const StaleCase cases[] = {
        {"Med/PatientSave", Family::Patients, "BaseStamp", "stamp", "en",
         "Not saved: the patient file of «Huda» was changed on another device"},
        {"Med/PatientSave", Family::Patients, "BaseStamp", "stamp", "fr",
         "Non enregistré : le dossier patient de «\u00A0Huda\u00A0» a été modifié sur un autre appareil"},
        {"Med/PatientSave", Family::Patients, "BaseStamp", "stamp", "ar",
         "لم يُحفظ: ملف المريض «Huda» عُدّل على جهاز آخر"},
        {"Med/VisitSave", Family::Visits, "BaseVersion", "version", "en",
         "Not saved: the visit of «Huda» was changed on another device"},
        {"Med/VisitSave", Family::Visits, "BaseVersion", "version", "fr",
         "Non enregistré : la visite de «\u00A0Huda\u00A0» a été modifiée sur un autre appareil"},
        {"Med/VisitSave", Family::Visits, "BaseVersion", "version", "ar",
         "لم تُحفظ: زيارة «Huda» عُدّلت على جهاز آخر"},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.lang);
        stand.server().clearLog();
        // Set before the saves, because the refusal is expected in the language that is current
        // when the save is sent.
        run(L::setLang(QString::fromLatin1(c.lang)));
        // Family and language together make the id unique, so the six cases on one stand never
        // touch each other's records.
        const QString id = QStringLiteral("r-%1-%2").arg(int(c.family)).arg(QString::fromLatin1(c.lang));
        const bool isVisit = c.family == Family::Visits;
        // Sent unchanged in each round, so from the second round on it is a repeat that alters
        // nothing. The visits need it: their refusal names the patient Huda, whom the visit gives
        // only by id.
        save("Med/PatientSave", patient("p1", "Huda"));
        // Builds the same record with a different text, in Complaint for a visit and in Notes for
        // a patient. The text must differ, or the save would count as a repeat of the earlier one
        // and be accepted.
        const auto record = [&](const char* complaint) {
            OJson r = isVisit ? visit(id, "p1", 100) : patient(id, "Huda");
            r[isVisit ? "Complaint" : "Notes"] = complaint;
            return r;
        };
        // The first device saves, the second edits from that copy: accepted.
        const Js first = save(c.path, record("first"));
        ASSERT_TRUE(first.b("ok"));
        OJson second = record("second");
        // For a visit this is version 1, and the accepted save makes it 2.
        second[c.base] = first.i(c.current);
        const Js accepted = save(c.path, second);
        ASSERT_TRUE(accepted.b("ok")) << accepted.raw().dump();
        // Taken after the accepted save as the state that the refused one has to leave untouched.
        const OJson stored = stand.records().row(clinic, c.family, id).value();

        // The first device edits again from its first copy: refused, whoever the first copy was.
        OJson stale = record("stale");
        // The base is still the first copy's: for a visit 1, while the stored version is already
        // 2.
        stale[c.base] = first.i(c.current);
        const Js refused = save(c.path, stale);
        EXPECT_FALSE(refused.b("ok"));
        EXPECT_EQ(refused.s("message"), QString::fromUtf8(c.refusal));
        EXPECT_EQ(stand.records().row(clinic, c.family, id).value(), stored);
        // The accepted save was the last write, so an equal stamp proves that the refusal used up
        // none. A used stamp would show here even with the row unchanged.
        EXPECT_EQ(stand.records().stamp(), stored["ServerStamp"].get<long long>());
        // From the stored copy the edit goes through.
        stale[c.base] = accepted.i(c.current);
        EXPECT_TRUE(save(c.path, stale).b("ok"));
    }
    // The language is set through a static call and outlives the fixture. It ends on Arabic
    // whatever the order of the cases above.
    run(L::setLang(QStringLiteral("ar")));
}

TEST_F(StandInTest, AServerChangeToAVisitsBillKeepsItsVersionSoTheDevicesResendIsARepeat) {
    save("Med/PatientSave", patient("p1", "Huda"));
    const Js first = save("Med/VisitSave", visit("v1", "p1", 150));
    ASSERT_TRUE(first.b("ok"));
    // The bill's change restamps the visit; the device did not hear the reply and sends it again.
    EXPECT_TRUE(stand.records().update(clinic, Family::Visits, "v1", [](OJson& row) { row["Paid"] = 50; }));
    // The resend still says BaseVersion 0, yet it is answered with the first reply in full,
    // including the old stamp, although the row now has a newer one.
    EXPECT_EQ(save("Med/VisitSave", visit("v1", "p1", 150)).raw(), first.raw());
    OJson edited = visit("v1", "p1", 150);
    edited["Complaint"] = "Fever";
    // The first reply's version is still a valid base after the payment, since the server's own
    // change did not count it up. The edit therefore gives 2, not 3.
    edited["BaseVersion"] = first.i("version");
    EXPECT_EQ(save("Med/VisitSave", edited).i("version"), 2);
}

TEST_F(StandInTest, TheFeedsCursorsNeverLieBeyondTheStampsItHolds) {
    const long long stamp = save("Med/PatientSave", patient("p1", "Huda")).i("stamp");
    // Nothing newer: a cursor it holds stays, one past its last stamp comes back as that stamp, and
    // a family without rows answers 0.
    const Js inStep = run(ApiClient::changes(stamp, 0, 0, 0, "E1", 0));
    EXPECT_EQ(inStep.i("maxStamp"), stamp);
    // If the cursor stayed at stamp + 40, the next saves would get stamps below it and the device
    // would not be sent them. Handing back the real last stamp avoids that gap; the visits cursor
    // 7 falls to 0 for the same reason.
    const Js ahead = run(ApiClient::changes(stamp + 40, 7, 0, 0, "E1", 0));
    EXPECT_TRUE(ahead.list("patients").isEmpty());
    EXPECT_EQ(ahead.i("maxStamp"), stamp);
    EXPECT_EQ(ahead.i("maxVisitStamp"), 0);
}

TEST_F(StandInTest, OneStampRisesAcrossEveryFamily) {
    const long long a = save("Med/PatientSave", patient("p1", "Huda")).i("stamp");
    const long long b = save("Med/VisitSave", visit("v1", "p1", 100)).i("stamp");
    const long long c = save("Med/ApptSave", ticket("t1", 0)).i("stamp");
    const long long d =
        save("Med/ResultSave", OJson{{"Id", "r1"}, {"ApptId", "t1"}, {"Text", "ok"}}).i("stamp");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    // The counter is shared by the families, so its current value is the stamp of the latest save,
    // here the result's.
    EXPECT_EQ(stand.records().stamp(), d);
}

// What one page of the feed is expected to hold: the number of rows of two families and whether
// another page follows.
struct Page {
    qsizetype patients;
    qsizetype visits;
    bool more;
};

TEST_F(StandInTest, TheFeedPagesByTheCursorsWithMoreUntilEverythingCame) {
    // The limit applies to each family by itself: the first page brings 3 patients and 2 visits,
    // five rows in all. Seven patients need pages of 3, 3 and 1, and more stays true while any
    // patient is left, though the visits are through after the first page.
    stand.records().setPageSize(3);
    for (int i = 1; i <= 7; ++i)
        save("Med/PatientSave", patient(QString("p%1").arg(i), QString("Patient %1").arg(i)));
    save("Med/VisitSave", visit("v1", "p1", 100));
    save("Med/VisitSave", visit("v2", "p2", 100));
    const Page expected[] = {{3, 2, true}, {3, 0, true}, {1, 0, false}};
    // Each family has its own cursor, because on the same page one may be finished while another
    // still has rows to send.
    long long since = 0, sinceVisits = 0;
    QStringList seen;
    for (const Page& p : expected) {
        const Js page = run(ApiClient::changes(since, sinceVisits, 0, 0, "E1", 0));
        ASSERT_TRUE(page.b("ok"));
        EXPECT_FALSE(page.b("reset"));
        EXPECT_EQ(page.list("patients").size(), p.patients);
        EXPECT_EQ(page.list("visits").size(), p.visits);
        EXPECT_EQ(page.b("more"), p.more);
        EXPECT_EQ(page.s("epoch"), "E1");
        EXPECT_EQ(page.i("syncSeconds"), 30);
        for (const Js& row : page.list("patients")) {
            // The rows of a page lie above the cursor sent and not above the cursor returned.
            // Together these bounds keep neighbouring pages from overlapping.
            EXPECT_GT(row.i("ServerStamp"), since);
            EXPECT_LE(row.i("ServerStamp"), page.i("maxStamp"));
            seen.append(row.s("Id"));
        }
        // The second and third page hold no visits; their cursor must then stay where it was, as a
        // lower one would fetch v1 and v2 again.
        EXPECT_GE(page.i("maxVisitStamp"), sinceVisits);
        // The cursors move on only after the checks, which compare the page with the values it was
        // asked for.
        since = page.i("maxStamp");
        sinceVisits = page.i("maxVisitStamp");
    }
    // Exact equality shows that no patient was skipped at a page border and none came twice.
    EXPECT_EQ(seen, QStringList({"p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    const Js after = run(ApiClient::changes(since, sinceVisits, 0, 0, "E1", 0));
    EXPECT_TRUE(after.list("patients").isEmpty());
    EXPECT_FALSE(after.b("more"));
    EXPECT_EQ(after.i("maxStamp"), since);
}

TEST_F(StandInTest, ANewEpochTellsTheDeviceToResetAndSendsEverythingFromTheStart) {
    save("Med/PatientSave", patient("p1", "Huda"));
    save("Med/PatientSave", patient("p2", "Omar"));
    const Js first = run(ApiClient::changes(0, 0, 0, 0, "", 0));
    EXPECT_FALSE(first.b("reset"));  // a device without an epoch has nothing to reset
    const long long cursor = first.i("maxStamp");

    stand.records().setEpoch("E2");
    // The cursor already covers both patients, so within one epoch the reply would be empty.
    // Because the epoch sent is not the server's E2, the cursor is disregarded and both come
    // again.
    const Js reset = run(ApiClient::changes(cursor, 0, 0, 0, first.s("epoch"), 0));
    EXPECT_TRUE(reset.b("reset"));
    EXPECT_EQ(reset.s("epoch"), "E2");
    EXPECT_EQ(reset.list("patients").size(), 2);
    // With the new epoch and the cursor from the reset reply the device is in step, so the reset
    // happens once and does not repeat on each call.
    const Js next = run(ApiClient::changes(reset.i("maxStamp"), 0, 0, 0, "E2", 0));
    EXPECT_FALSE(next.b("reset"));
    EXPECT_TRUE(next.list("patients").isEmpty());
}

TEST_F(StandInTest, ABillKeepsItsInvoiceNumberAndAPaymentCountsOnceByItsPaymentId) {
    save("Med/PatientSave", patient("p1", "Huda"));
    save("Med/VisitSave", visit("v1", "p1", 150));
    save("Med/VisitSave", visit("v2", "p1", 80));
    const Js bill = run(ApiClient::visitBill("v1", "", ""));
    ASSERT_TRUE(bill.b("ok"));
    EXPECT_EQ(bill.d("gross"), 150);
    EXPECT_EQ(bill.d("total"), 150);
    EXPECT_EQ(bill.d("ins"), 0);
    const Js other = run(ApiClient::visitBill("v2", "", ""));
    // Invoice numbers run on from bill to bill. Asking for the bill of v1 again afterwards must
    // return its old number, not the next free one.
    EXPECT_EQ(other.i("iid"), bill.i("iid") + 1);
    EXPECT_EQ(run(ApiClient::visitBill("v1", "", "")).i("iid"), bill.i("iid"));

    const FormFields pay{
        {"payId", "pay-1"}, {"visitId", "v1"}, {"amount", ApiClient::_num(100)}, {"note", ""}};
    EXPECT_EQ(run(ApiClient::postForm("Med/VisitPay", pay)).d("paid"), 100);
    // The same payId again: the paid sum stays 100 instead of growing to 200. The answer is the
    // visit's total so far, which is why pay-2 with 12.5 is answered with 112.5.
    EXPECT_EQ(run(ApiClient::postForm("Med/VisitPay", pay)).d("paid"), 100);
    const FormFields more{
        {"payId", "pay-2"}, {"visitId", "v1"}, {"amount", ApiClient::_num(12.5)}, {"note", "rest"}};
    EXPECT_EQ(run(ApiClient::postForm("Med/VisitPay", more)).d("paid"), 112.5);
    // Three accepted requests, two payments.
    EXPECT_EQ(stand.bills().payments(clinic).size(), 2);

    // A payment or a bill for a visit that is not stored is refused.
    const FormFields stray{{"payId", "pay-3"}, {"visitId", "nope"}, {"amount", "5"}, {"note", ""}};
    EXPECT_FALSE(run(ApiClient::postForm("Med/VisitPay", stray)).b("ok"));
    EXPECT_FALSE(run(ApiClient::visitBill("nope", "", "")).b("ok"));

    // The feed carries the bill to every device.
    const OJson row = stand.records().row(clinic, Family::Visits, "v1").value();
    EXPECT_EQ(row["BillIid"].get<long long>(), bill.i("iid"));
    EXPECT_EQ(row["Paid"].get<double>(), 112.5);
}

TEST_F(StandInTest, ABillOnAPolicySplitsTheInsurersPartByTheCompanysShare) {
    save("Med/PatientSave", patient("p1", "Huda"));
    save("Med/VisitSave", visit("v1", "p1", 150));
    const Js bill = run(ApiClient::visitBill("v1", "A-7", "cov1"));
    ASSERT_TRUE(bill.b("ok"));
    EXPECT_EQ(bill.d("gross"), 150);
    // 20 % of 150 is 30, which the patient owes as the total; the other 120 is the insurer's part.
    // Total therefore means the patient's share on an insured bill and equals the gross on an
    // uninsured one.
    EXPECT_EQ(bill.d("ins"), 120);  // the patient bears 20 %
    EXPECT_EQ(bill.d("total"), 30);
    // The cover names the company as "C1" and the bill answers with the company's own spelling, so
    // ids of companies are matched without regard to case.
    EXPECT_EQ(bill.s("compId"), "c1");
    EXPECT_EQ(bill.s("approvalNo"), "A-7");
    // 0 means that the bill is in no claim batch; claimCreate puts the batch number here.
    EXPECT_EQ(bill.i("claim"), 0);
    EXPECT_FALSE(run(ApiClient::visitBill("v1", "", "no-such-cover")).b("ok"));
}

// Gives the claims tests a common start, one insured bill that no batch has taken yet, whose
// amounts the expected sums are worked out from.
class StandInClaimsTest : public StandInTest {
  protected:
    // An insured bill of November, ready to be claimed.
    void insuredBill(const QString& visitId) {
        save("Med/PatientSave", patient("p1", "Huda"));
        // 150 on cov1 splits into 120 for the company and 30 for the patient.
        save("Med/VisitSave", visit(visitId, "p1", 150));
        ASSERT_TRUE(run(ApiClient::visitBill(visitId, "A-7", "cov1")).b("ok"));
    }
};

TEST_F(StandInClaimsTest, AClaimCreatedOnceWhoseReplyWasDroppedLeavesExactlyOneBatch) {
    insuredBill("v1");
    // The fault lets the server do the work and then loses the answer, the case in which the
    // client cannot tell whether the batch exists.
    stand.server().inject("Med/ClaimCreate",
                          ClinicFault{ClinicFault::Kind::CommitThenDrop, {}, true, 0, {}, 1});
    try {
        run(ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)));
        // Reached only if claimCreate returned, which would mean that a lost reply was passed off
        // as an answer. The expected way out is the NetFault caught below.
        ADD_FAILURE() << "the dropped reply reached the caller as a reply";
    } catch (const NetFault&) {
    }
    // One request: claimCreate is not sent again by the client, unlike the payment in the next
    // test. It takes no id from its caller by which a second request could be told from a new
    // claim, so the caller gets the error.
    EXPECT_EQ(stand.server().count("Med/ClaimCreate"), 1);
    const QList<OJson> batches = stand.claims().batches(clinic);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0]["bills"].get<int>(), 1);
    // The bill points to the batch by its number, so the dropped request was carried out in full
    // and not only in part.
    EXPECT_EQ(stand.bills().bill(clinic, "v1")->claim, batches[0]["no"].get<long long>());
}

TEST_F(StandInTest, APaymentWhoseReplyWasDroppedIsSentAgainAndCountedOnce) {
    save("Med/PatientSave", patient("p1", "Huda"));
    save("Med/VisitSave", visit("v1", "p1", 150));
    stand.server().inject("Med/VisitPay", ClinicFault{ClinicFault::Kind::CommitThenDrop, {}, true, 0, {}, 1});
    const FormFields pay{{"payId", "pay-1"}, {"visitId", "v1"}, {"amount", "150"}, {"note", ""}};
    // The test calls once. The client itself sends the form a second time after the lost reply,
    // and the payId makes the server answer with the 150 already counted.
    EXPECT_EQ(run(ApiClient::postForm("Med/VisitPay", pay)).d("paid"), 150);
    EXPECT_EQ(stand.server().count("Med/VisitPay"), 2);
    EXPECT_EQ(stand.bills().payments(clinic).size(), 1);
}

// Follows the 120 claimed from the company. 100 is paid, 20 is rejected and moved to the patient,
// so 120 - 100 - 20 leaves nothing and the batch may close. The steps build on each other: no
// payment before sending, no closing while anything is owed.
TEST_F(StandInClaimsTest, AClaimBatchGoesThroughItsStatusesWithCompanyPaymentsCountedOnce) {
    insuredBill("v1");
    const Js created = run(ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)));
    ASSERT_TRUE(created.b("ok"));
    const QString id = created.s("id");
    const Js company = run(ApiClient::claimsCompany("c1"));
    ASSERT_EQ(company.o("data").list("claims").size(), 1);
    EXPECT_EQ(company.o("data").list("claims")[0].d("claimed"), 120);

    // The refused payment must not be kept: the same id cp-1 is used below with 100, and that is
    // the amount that counts.
    EXPECT_FALSE(
        run(ApiClient::claimPay(id, "cp-1", 50, QDate(2026, 12, 1), "TR 1", "")).b("ok"));  // not sent
    EXPECT_TRUE(run(ApiClient::claimAct(id, "send")).b("ok"));
    EXPECT_TRUE(run(ApiClient::claimPay(id, "cp-1", 100, QDate(2026, 12, 1), "TR 1", "")).b("ok"));
    EXPECT_TRUE(run(ApiClient::claimPay(id, "cp-1", 100, QDate(2026, 12, 1), "TR 1", "")).b("ok"));
    EXPECT_EQ(stand.claims().payments(clinic, id).size(), 1);
    EXPECT_FALSE(run(ApiClient::claimAct(id, "close")).b("ok"));  // 20 still owed
    // The true moves the rejected amount onto the patient's bill. It shows up as moved in the
    // batch and raises the bill's total.
    EXPECT_TRUE(run(ApiClient::claimReject(id, "v1", 20, true, "no approval")).b("ok"));

    const Js batch = run(ApiClient::claim(id));
    ASSERT_TRUE(batch.b("ok"));
    const Js head = batch.o("data").o("claim");
    EXPECT_EQ(head.i("status"), 1);
    EXPECT_EQ(head.d("paid"), 100);
    EXPECT_EQ(head.d("moved"), 20);
    EXPECT_EQ(head.d("remaining"), 0);
    EXPECT_EQ(batch.o("data").list("lines").size(), 1);
    EXPECT_EQ(stand.bills().bill(clinic, "v1")->total(), 50);  // 30 and the 20 moved to the patient
    EXPECT_TRUE(run(ApiClient::claimAct(id, "close")).b("ok"));
    EXPECT_FALSE(run(ApiClient::claimAct(id, "delete")).b("ok"));  // only a batch not sent goes
    // The closed batch is opened again before its payment is taken out; after that the batch has
    // no payment left.
    EXPECT_TRUE(run(ApiClient::claimAct(id, "reopen")).b("ok"));
    EXPECT_TRUE(run(ApiClient::claimPayRemove(id, "cp-1")).b("ok"));
    EXPECT_TRUE(stand.claims().payments(clinic, id).isEmpty());

    const Js csv = run(ApiClient::claim(id, true));
    EXPECT_TRUE(csv.s("csv").contains("v1"));
    // With the payment gone the reopened batch counts as waiting for the company again.
    EXPECT_EQ(run(ApiClient::claims()).o("data").i("waitingClaims"), 1);
}

TEST_F(StandInClaimsTest, AUserWithoutTheClaimsRightIsRefusedEveryClaimsAndCompanyPathAndNothingChanges) {
    insuredBill("v1");
    const QString id = run(ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30))).s("id");
    // The batch is sent first so that unsend and the payment below would have something to act on
    // if the right were not checked.
    ASSERT_TRUE(run(ApiClient::claimAct(id, "send")).b("ok"));
    // The name is passed in capitals on purpose: the right has to be withheld from the signed-in
    // user whatever the case of the letters.
    stand.reference().withholdClaims(user.toUpper());
    const QString refusal = testing_support::ClinicReference::noClaimsRight();
    // Each call is wrapped in a function so that its request starts inside the loop, one at a
    // time. The lambdas hold their own copy of id.
    const std::pair<const char*, std::function<QCoro::Task<Js>()>> calls[] = {
        {"claims", [] { return ApiClient::claims(); }},
        {"claimsCompany", [] { return ApiClient::claimsCompany("c1"); }},
        {"claim", [id] { return ApiClient::claim(id); }},
        {"claim as CSV", [id] { return ApiClient::claim(id, true); }},
        {"claimCreate", [] { return ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30)); }},
        {"claimAct", [id] { return ApiClient::claimAct(id, "unsend"); }},
        {"claimPay", [id] { return ApiClient::claimPay(id, "cp-9", 10, QDate(2026, 12, 1), "", ""); }},
        {"claimPayRemove", [id] { return ApiClient::claimPayRemove(id, "cp-9"); }},
        {"claimReject", [id] { return ApiClient::claimReject(id, "v1", 5, true, ""); }},
        {"insCompanies", [] { return ApiClient::insCompanies(); }},
        {"insCompanySave",
         [] {
             return ApiClient::insCompanySave(OJson{{"id", ""}, {"name", "Other"}});
         }},
    };
    for (const auto& [name, call] : calls) {
        const Js reply = run(call());
        EXPECT_FALSE(reply.b("ok")) << name;
        // The text is compared as well, because several of these calls could be refused for other
        // reasons, such as the unknown payment cp-9, and ok being false would not tell them apart.
        EXPECT_EQ(reply.message().value_or(""), refusal) << name;
    }
    const QList<OJson> batches = stand.claims().batches(clinic);
    // Each check answers one of the calls: still one batch means that claimCreate added none,
    // status 1 that unsend did nothing, and no payment and nothing rejected that claimPay and
    // claimReject had no effect. The single company shows that "Other" was not saved.
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0]["status"].get<int>(), 1);
    EXPECT_TRUE(stand.claims().payments(clinic, id).isEmpty());
    EXPECT_EQ(batches[0]["rejected"].get<double>(), 0);
    EXPECT_EQ(stand.reference().essentials()["insCompanies"].size(), 1u);
}

TEST_F(StandInClaimsTest, BatchesAndCompaniesOfAnotherClinicAreRefusedAsUnknown) {
    insuredBill("v1");
    const QString id = run(ApiClient::claimCreate("c1", QDate(2026, 11, 1), QDate(2026, 11, 30))).s("id");
    // An empty id asks for a new company. It belongs to the clinic that is signed in.
    const QString own = run(ApiClient::insCompanySave(OJson{{"id", ""}, {"name", "Own"}})).s("id");
    ASSERT_FALSE(own.isEmpty());
    stand.addUser(QStringLiteral("other"), QStringLiteral("lina"), QStringLiteral("pw-lina"));
    ASSERT_TRUE(run(ApiClient::login(QStringLiteral("other"), QStringLiteral("lina"),
                                     QStringLiteral("pw-lina"), QString()))
                    .b("ok"));
    EXPECT_FALSE(run(ApiClient::claim(id)).b("ok"));
    EXPECT_FALSE(run(ApiClient::claimAct(id, "send")).b("ok"));
    EXPECT_FALSE(run(ApiClient::claimAct(id, "delete")).b("ok"));
    EXPECT_FALSE(run(ApiClient::claimCreate(own, QDate(2026, 11, 1), QDate(2026, 11, 30))).b("ok"));
    // An id that belongs to another clinic and one that was never given out are both refused. A
    // caller cannot choose the id of a new company.
    EXPECT_FALSE(run(ApiClient::insCompanySave(OJson{{"id", own.toStdString()}, {"name", "Taken"}})).b("ok"));
    EXPECT_FALSE(run(ApiClient::insCompanySave(OJson{{"id", "c999"}, {"name", "Made up"}})).b("ok"));
    QStringList listed;
    for (const Js& c : run(ApiClient::insCompanies()).list("companies")) listed << c.s("id");
    // c1 is seen by both clinics, while the company added by the first stays hidden from the
    // second.
    EXPECT_EQ(listed, QStringList({"c1"}));

    // Back to the first clinic's user, since the company list at the end is answered for the
    // account that is signed in.
    signIn();
    const QList<OJson> batches = stand.claims().batches(clinic);
    ASSERT_EQ(batches.size(), 1);
    // Still there and still status 0, so neither the delete nor the send from the other clinic
    // took effect.
    EXPECT_EQ(batches[0]["status"].get<int>(), 0);
    EXPECT_EQ(testing_support::ClinicReference::OJson(stand.reference().company(own))["name"], "Own");
    QStringList mine;
    for (const Js& c : run(ApiClient::insCompanies()).list("companies")) mine << c.s("id");
    EXPECT_EQ(mine, QStringList({"c1", own}));
}

TEST_F(StandInTest, TheEssentialsAreThoseOfAWorkingClinicAsTheSessionReadsThem) {
    const Js reply = run(ApiClient::essentials());
    // Reads the reply through MedEssentials, so the sample data is tested in the form that its
    // users work with and not by its raw member names.
    const MedEssentials med = MedEssentials::fromJs(reply);
    EXPECT_TRUE(med.ok);
    EXPECT_EQ(med.clinic.state, 2);
    EXPECT_TRUE(med.doctor.isDoctor);
    EXPECT_EQ(med.doctor.status, 2);
    EXPECT_TRUE(med.canClaims(false));
    EXPECT_TRUE(med.insuranceApplies(false));
    EXPECT_TRUE(med.canBill());
    // The company is found as "C1" and as "c1", the two spellings that a cover and the catalogue
    // use.
    ASSERT_TRUE(med.company("C1").has_value());
    EXPECT_EQ(med.company("c1")->rules.size(), 1);
    EXPECT_EQ(med.depts.size(), 2);
    EXPECT_EQ(med.servicesOf("lab").size(), 1);
    ASSERT_TRUE(med.hours.has_value());
    EXPECT_EQ(med.hours->slot, 20);
    EXPECT_FALSE(med.letterhead.isEmpty());
}

}  // namespace records_test

namespace records_test {

TEST_F(StandInTest, AChangeMadeOnTheServerComesInTheFeedAfterWhatTheDeviceAlreadyHas) {
    save("Med/PatientSave", patient("p1", "Huda"));
    const Js first = run(ApiClient::changes(0, 0, 0, 0, "E1", 0));
    // put stores a row as the server's own and returns the stamp it was given, which the feed must
    // then show for p9.
    const long long other =
        stand.records().put(clinic, Family::Patients, OJson{{"Id", "p9"}, {"Name", "From the desk"}});
    // The update gives p1 a new stamp, so it comes after p9 in the feed although it was saved
    // first. Without the new stamp it would lie at or below the device's cursor and not be sent at
    // all.
    EXPECT_TRUE(
        stand.records().update(clinic, Family::Patients, "p1", [](OJson& row) { row["Name"] = "Huda A."; }));
    // An unknown id is reported as false and no row is made for it.
    EXPECT_FALSE(stand.records().update(clinic, Family::Patients, "nobody", [](OJson&) {}));
    stand.records().setSyncSeconds(45);
    const Js next = run(ApiClient::changes(first.i("maxStamp"), 0, 0, 0, "E1", 0));
    const QList<Js> rows = next.list("patients");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].s("Id"), "p9");
    EXPECT_EQ(rows[0].i("ServerStamp"), other);
    EXPECT_EQ(rows[1].s("Name"), "Huda A.");
    EXPECT_EQ(next.i("syncSeconds"), 45);
    // After a change on the server the device's own payload, made from the copy it pulled, is a new
    // save again.
    OJson fromPulled = patient("p1", "Huda");
    fromPulled["BaseStamp"] = rows[1].i("ServerStamp");
    const Js again = save("Med/PatientSave", fromPulled);
    EXPECT_GT(again.i("stamp"), rows[1].i("ServerStamp"));
}

TEST_F(StandInTest, AnAttachmentsFileIsKeptAndItsRemovalTravelsInTheFeed) {
    const QByteArray bytes("scan of a report");
    const Js saved = save("Med/AttachSave", OJson{{"Id", "a1"},
                                                  {"PatientId", "p1"},
                                                  {"FileName", "r.pdf"},
                                                  {"Data", bytes.toBase64().toStdString()}});
    const OJson row = stand.records().row(clinic, Family::Attachments, "a1").value();
    // The file is stored apart from the row. The row, which every device pulls, keeps just the
    // size and the hash as a means to check the bytes.
    EXPECT_FALSE(row.contains("Data"));
    EXPECT_EQ(row["SizeBytes"].get<long long>(), bytes.size());
    EXPECT_EQ(row["Sha256"].get<std::string>(),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(QByteArray::fromBase64(run(ApiClient::attachGet("a1")).s("data").toLatin1()), bytes);
    EXPECT_FALSE(run(ApiClient::attachGet("a2")).b("ok"));

    EXPECT_TRUE(run(ApiClient::attachRemove("a1", "wrong patient")).b("ok"));
    // The third argument is the attachments cursor. It already covers the save, so the row comes
    // again only because the removal restamped it. The row stays with Removed 1, for a row that
    // was simply gone could not tell the other devices anything.
    const Js page = run(ApiClient::changes(0, 0, saved.i("stamp"), 0, "E1", 0));
    ASSERT_EQ(page.list("attachments").size(), 1);
    EXPECT_EQ(page.list("attachments")[0].i("Removed"), 1);
    EXPECT_FALSE(run(ApiClient::attachRemove("a2", "")).b("ok"));
}

TEST_F(StandInTest, CataloguesAndSettingsKeepWhatIsSavedAndGiveNewItemsAnId) {
    const Js company = run(ApiClient::insCompanySave(OJson{{"id", ""}, {"name", "Taj"}, {"sharePct", 10}}));
    ASSERT_TRUE(company.b("ok"));
    EXPECT_FALSE(company.s("id").isEmpty());
    QStringList names;
    for (const Js& c : run(ApiClient::insCompanies()).list("companies")) names << c.s("name");
    EXPECT_EQ(names, QStringList({"Sham Insurance", "Taj"}));

    const Js service = run(ApiClient::serviceSave(0, "X-ray", "X-ray", 90, true, 0, std::nullopt));
    const long long id = service.i("id");
    // The sample catalogue has two services, so a new one saved with id 0 gets a number above 2.
    EXPECT_GT(id, 2);
    // An id other than 0 changes the existing service. The nullopt means that the department is
    // not sent, which differs from sending an empty one.
    run(ApiClient::serviceSave(2, "Blood count", "CBC", 45, true, 0, std::nullopt));
    // A name of spaces counts as no name, so nothing is added and the list below has three
    // services, not four.
    EXPECT_FALSE(run(ApiClient::serviceSave(0, " ", "", 1, true, 0, std::nullopt)).b("ok"));
    const QList<Js> services = run(ApiClient::services()).list("services");
    ASSERT_EQ(services.size(), 3);
    EXPECT_EQ(services[1].s("nameEn"), "CBC");
    EXPECT_EQ(services[1].s("deptId"), "lab");  // no department field: it stays where it was
    EXPECT_EQ(services[2].i("id"), id);
    EXPECT_EQ(services[2].s("deptId"), "");

    const Js hours = run(ApiClient::hoursSave("0111110", 480, 960, 15));
    EXPECT_EQ(hours.o("hours").s("days"), "0111110");
    EXPECT_EQ(hours.o("hours").i("slot"), 15);
    // Each consentSave answers with the list of forms as it stands afterwards, so the test needs
    // no separate call to read them. An item with remove set takes the form with that id out.
    const Js forms = run(ApiClient::consentSave(OJson{{"id", "f1"}, {"title", "Surgery"}}));
    ASSERT_EQ(forms.list("forms").size(), 1);
    EXPECT_EQ(forms.list("forms")[0].s("title"), "Surgery");
    EXPECT_TRUE(run(ApiClient::consentSave(OJson{{"id", "f1"}, {"remove", true}})).list("forms").isEmpty());

    OJson essentials = testing_support::ClinicReference::sampleEssentials();
    // Only the rights differ from the sample, with which canBill is true, so the refusal to bill
    // comes from this value alone.
    essentials["rights"] = 1;
    stand.reference().setEssentials(essentials);
    EXPECT_FALSE(MedEssentials::fromJs(run(ApiClient::essentials())).canBill());
}

TEST_F(StandInTest, StoresListTheClinicsOfTheUsers) {
    stand.addUser("shifa", "lina", "pw");
    QStringList slugs;
    for (const Js& s : run(ApiClient::stores()).list("stores")) slugs << s.s("slug");
    // A clinic is listed as soon as it has a user. The fixture's own comes first because its user
    // was there before lina was added.
    EXPECT_EQ(slugs, QStringList({clinic, "shifa"}));
}

}  // namespace records_test
