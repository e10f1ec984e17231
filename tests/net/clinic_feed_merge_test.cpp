// What one device saves reaches another through the clinic server stand-in: the outbox payloads
// posted as the push posts them, the change feed read back and merged by the store of a second
// account, whose records then read as the first device wrote them with the server's numbers.
#include "clinic_stand_in_fixture.h"
#include "data/local/local_store.h"
#include "data/med_store_fixture.h"
#include "data/records/lab_sheet.h"

using testing_support::Family;
using testing_support::run;

namespace feed_merge_test {

using OJson = nlohmann::ordered_json;

// Keyed by PendingOp::kind. QMap::value answers an unknown key with an empty string, so a new kind
// of outbox entry needs its path here before push can post it.
const QMap<QString, QString> savePaths{{"patient", "Med/PatientSave"},
                                       {"visit", "Med/VisitSave"},
                                       {"appt", "Med/ApptSave"},
                                       {"result", "Med/ResultSave"},
                                       {"att", "Med/AttachSave"}};

class FeedMergeTest : public MedStoreTest {
  protected:
    // Runs once for the whole suite, while SetUp runs before each test. The client is therefore
    // initialised one time and only pointed at a new server per test.
    static void SetUpTestSuite() {
        run(DeviceIdent::init());
        run(ApiClient::init());
    }
    void SetUp() override {
        MedStoreTest::SetUp();
        stand.addUser(slug, "omar", "pw", "Omar Haddad", true);
        run(ApiClient::setMode("local"));
        run(ApiClient::setLocalUrl(stand.server().baseUrl()));
        ASSERT_TRUE(run(ApiClient::login(slug, "omar", "pw", QString())).b("ok"));
    }

    // Every outbox entry of this device posted to its save path; the attachment with its bytes.
    void push(const QMap<QString, QByteArray>& files) {
        // Posts in the order in which outbox() lists the entries. An ASSERT in a helper returns
        // from the helper only, so after a refused entry the rest stay unposted while the calling
        // test goes on.
        for (const PendingOp& op : outbox()) {
            OJson payload = OJson::parse(op.payloadJson.toStdString());
            // The bytes come from the caller, keyed by the attachment's record id. An id absent
            // from the map yields an empty array and so an empty Data.
            if (op.kind == "att") payload["Data"] = files.value(op.recordId).toBase64().toStdString();
            const Js reply =
                run(ApiClient::postRawJson(savePaths.value(op.kind), QString::fromStdString(payload.dump())));
            ASSERT_TRUE(reply.b("ok")) << op.kind.toStdString();
        }
    }

    // The whole feed merged into the store of another account of the same clinic.
    void pullAsAnotherDevice() {
        // The first account's store is let go before the scope and the owner change, and db is
        // fetched again only after useOwner, so from here on each MedStore read in the test is
        // meant for rana's account. The client's login stays that of omar.
        db.reset();
        AppSession::setScope(QString(slug) + ":rana");
        run(LocalStore::useOwner(QString(slug) + ":rana"));
        db = run(LocalStore::db());
        // Zero cursors and an empty epoch ask for the feed from its start. Just one page is read,
        // which is why the test insists that no more is waiting.
        const Js page = run(ApiClient::changes(0, 0, 0, 0, "", 0));
        ASSERT_TRUE(page.b("ok"));
        ASSERT_FALSE(page.b("more"));
        // Unwraps the rows of one family into plain JSON, the form in which they are handed to the
        // applyServer methods, in the feed's order.
        const auto raw = [&page](const char* key) {
            QList<OJson> out;
            for (const Js& row : page.list(key)) out.append(row.raw());
            return out;
        };
        run(MedStore::applyServer(slug, raw("patients")));
        run(MedStore::applyServerVisits(slug, raw("visits")));
        run(MedStore::applyServerAttachments(slug, raw("attachments")));
        run(MedStore::applyServerAppts(slug, raw("appointments")));
        run(MedStore::applyServerResults(slug, raw("results")));
    }

    // Gtest builds a new fixture object for each test, so every test starts with its own server
    // and its own records.
    testing_support::ClinicStandIn stand;
};

TEST_F(FeedMergeTest, RecordsSavedOnOneDeviceReadOnAnotherWithTheServersNumbers) {
    MedPatient p;
    p.Name = "Huda Ali";
    p.Phone = "0933111222";
    p.Gender = 2;
    run(MedStore::save(p));
    MedVisit v;
    v.PatientId = p.Id;
    v.Complaint = "Cough";
    v.Status = 1;
    v.Rx = MedRx(QString(), QString(), QString(),
                 {MedRxLine{"Paracetamol", "Tablet", "500 mg", "1", "3/day", "5 days", ""}});
    v.Charges = {MedCharge{1, "Consultation", 1, 150, 0}};
    run(MedStore::saveVisit(v));
    MedAppt t;
    t.PatientId = p.Id;
    t.PatientName = p.Name;
    t.DoctorUser = "omar";
    t.DeptId = "lab";
    t.Status = 1;
    t.StartAt = QDateTime(QDate(2026, 11, 12), QTime(9, 0));
    run(MedStore::saveAppt(t));
    LabValue hb;
    hb.n = "Hemoglobin";
    hb.u = "g/dL";
    hb.v = "13.2";
    hb.lo = 12;
    hb.hi = 16;
    const MedResult r = run(MedStore::addResult(t, "Normal", LabSheet{{hb}, QString()}, {}));
    // The length is given by hand: \x89 is one byte, since P is no hex digit and ends the escape,
    // and "PNG-bytes" adds nine, which makes 10. The first byte lies outside ASCII, so a text
    // conversion on the way would show.
    const QByteArray photo("\x89PNG-bytes", 10);
    const MedAttachment a =
        run(MedStore::addAttachment(p.Id, v.Id, "photo", "Chest", "chest.png", "image/png", photo));
    push({{a.Id, photo}});

    pullAsAnotherDevice();

    const OJson serverPatient = stand.records().row(slug, Family::Patients, p.Id).value();
    const std::optional<MedPatient> gotP = run(MedStore::get(p.Id));
    ASSERT_TRUE(gotP);
    EXPECT_EQ(gotP->Name, "Huda Ali");
    EXPECT_EQ(gotP->Gender, 2);
    // The expected numbers are read from the server's own row, because the test never sets them on
    // p and cannot know them beforehand.
    EXPECT_EQ(gotP->FileNo, serverPatient["FileNo"].get<long long>());
    EXPECT_EQ(gotP->ServerStamp, serverPatient["ServerStamp"].get<long long>());
    EXPECT_FALSE(gotP->Dirty);

    const std::optional<MedVisit> gotV = run(MedStore::getVisit(v.Id));
    ASSERT_TRUE(gotV);
    EXPECT_EQ(gotV->Complaint, "Cough");
    EXPECT_EQ(gotV->Version, 1);
    // The test leaves DoctorUser unset on v. The value names the account that saved the visit, not
    // rana, whose store is being read.
    EXPECT_EQ(gotV->DoctorUser, "omar");
    ASSERT_TRUE(gotV->Rx);
    EXPECT_FALSE(gotV->Rx->VerifyCode.isEmpty());
    ASSERT_EQ(gotV->Charges.size(), 1);
    EXPECT_EQ(gotV->Charges[0].Price, 150);

    const std::optional<MedAppt> gotT = run(MedStore::getAppt(t.Id));
    ASSERT_TRUE(gotT);
    EXPECT_EQ(gotT->QueueNo, 1);
    EXPECT_EQ(gotT->DeptId, "lab");
    EXPECT_TRUE(gotT->HasResult);

    const QList<MedResult> results = run(MedStore::resultsFor(t.Id));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].Id, r.Id);
    EXPECT_EQ(results[0].PatientId, p.Id);
    EXPECT_TRUE(results[0].Lab.contains("Hemoglobin"));

    const QList<MedAttachment> files = run(MedStore::attachments(p.Id));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].FileName, "chest.png");
    EXPECT_EQ(files[0].SizeBytes, photo.size());
    // The bytes are compared on the server, since a feed row carries the size and hash of a file
    // but not its Data.
    EXPECT_EQ(stand.records().attachmentData(slug, a.Id), photo);
}

TEST_F(FeedMergeTest, ABillAndItsPaymentsReachTheOtherDeviceInTheVisitsRow) {
    MedPatient p;
    p.Name = "Omar";
    run(MedStore::save(p));
    MedVisit v;
    v.PatientId = p.Id;
    v.Charges = {MedCharge{1, "Consultation", 1, 150, 0}};
    run(MedStore::saveVisit(v));
    push({});
    // The bill and the payment are made on the server after the push and never enter the outbox.
    // The merged feed is therefore the way they get into the second store.
    const Js bill = run(ApiClient::visitBill(v.Id, "", ""));
    ASSERT_TRUE(bill.b("ok"));
    ASSERT_TRUE(
        run(ApiClient::postForm("Med/VisitPay",
                                {{"payId", "pay-1"}, {"visitId", v.Id}, {"amount", "100"}, {"note", ""}}))
            .b("ok"));

    pullAsAnotherDevice();

    const std::optional<MedVisit> got = run(MedStore::getVisit(v.Id));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->BillIid, bill.i("iid"));
    EXPECT_EQ(got->BillTotal, 150);
    EXPECT_EQ(got->Paid, 100);
    // 150 billed less 100 paid leaves 50.
    EXPECT_EQ(got->due(), 50);
}

}  // namespace feed_merge_test
