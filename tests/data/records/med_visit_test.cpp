/*
 * Pins the visit record in its three shapes: the typed object, the database row and the payload.
 * pack() turns the diagnosis, prescription, charge and device members into their JSON text
 * columns, and unpack() rebuilds the members from that text. toRow() and fromRow() carry the
 * columns, while payload() builds a separate JSON object with its own keys and formats. Most tests
 * start from one packed sample and alter a single column. Missing required columns throw, whereas
 * damaged JSON only loses the part it damages.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/records/med_visit.h"

namespace med_visit_test {

// Pulse, SpO2 and HeightCm are left unset, which lets the payload test see a null measure beside
// filled ones.
MedVisit sampleVisit() {
    MedVisit v;
    v.Id = "v1";
    v.Scope = "clinic1";
    v.PatientId = "p1";
    v.DoctorUid = 42;
    v.DoctorName = "Dr Omar";
    v.DoctorUser = "omar";
    v.VisitDate = QDateTime(QDate(2026, 3, 1), QTime(10, 15));
    v.Complaint = "Cough";
    v.BpSys = 120;
    v.BpDia = 80;
    v.TempC = 37.0;
    v.WeightKg = 71.5;
    v.FollowUp = QDateTime(QDate(2026, 3, 3), QTime(0, 0));
    v.Status = 1;
    v.Version = 3;
    v.Dx = {MedDx{"J20", "Acute bronchitis", true}, MedDx{"", "Fever", false}};
    v.Rx = MedRx("rx1", "after meals", "VC9",
                 {MedRxLine{"Amoxicillin", "caps", "500 mg", "1", "3/day", "7 d", ""}});
    v.Charges = {MedCharge{1, "Visit", 1, 20, 0}};
    v.Devices = {MedDeviceUse{"d1", "ECG", "normal", QDateTime(QDate(2026, 3, 1), QTime(10, 20))}};
    v.Reason = "amended";
    // Must come after the lists are filled: the JSON columns hold what the members contained at
    // this call, and later changes to Dx or Rx would not reach them.
    v.pack();
    return v;
}

TEST(MedVisit, NewRecordWritesDefaults) {
    const OrderedRow r = MedVisit().toRow();
    // An ASSERT, since the positions read below rely on the row having its full set of columns.
    ASSERT_EQ(r.size(), 47);
    EXPECT_EQ(r.columns().at(9), "Id");
    EXPECT_EQ(r.columns().last(), "BillQueued");
    EXPECT_EQ(r.value("Template").toString(), "general");
    EXPECT_EQ(r.value("TemplateJson").toString(), "{}");
    // Empty lists are not stored alike: diagnoses and charges become "[]", but prescription and
    // devices become empty text.
    EXPECT_EQ(r.value("DxJson").toString(), "[]");
    EXPECT_EQ(r.value("RxJson").toString(), "");
    EXPECT_EQ(r.value("DevicesJson").toString(), "");
    EXPECT_EQ(r.value("ChargesJson").toString(), "[]");
    // The default is -1, so an estimate of 0 stays distinct from the default.
    EXPECT_EQ(r.value("PayEst").toDouble(), -1);
    for (const char* c : {"BpSys", "BpDia", "Pulse", "SpO2", "TempC", "WeightKg", "HeightCm", "FollowUp"})
        EXPECT_TRUE(r.value(c).isNull()) << c;
}

TEST(MedVisit, PackWritesStoredForms) {
    const MedVisit v = sampleVisit();
    // The stored text is compared character by character, so key order and the written-out empty
    // Code are part of the format.
    EXPECT_EQ(v.DxJson, R"([{"Code":"J20","Text":"Acute bronchitis","IsPrimary":true},)"
                        R"({"Code":"","Text":"Fever","IsPrimary":false}])");
    EXPECT_EQ(v.RxJson,
              R"({"Id":"rx1","Notes":"after meals","VerifyCode":"VC9","Lines":[{"Drug":"Amoxicillin",)"
              R"("Form":"caps","Strength":"500 mg","Dose":"1","Frequency":"3/day","Duration":"7 d",)"
              R"("Instructions":""}]})");
    EXPECT_EQ(v.DevicesJson, R"([{"DevId":"d1","Name":"ECG","At":"2026-03-01T10:20:00","Result":"normal"}])");
}

TEST(MedVisit, RowRoundTrip) {
    const QVariantMap row = sampleVisit().toRow().toMap();
    const MedVisit v = MedVisit::fromRow(row);
    // Comparing the complete maps catches a column that only one of fromRow and toRow handles.
    EXPECT_EQ(v.toRow().toMap(), row);
    ASSERT_EQ(v.Dx.size(), 2);
    EXPECT_TRUE(v.Dx[0].IsPrimary);
    ASSERT_TRUE(v.Rx.has_value());
    EXPECT_EQ(v.Rx->VerifyCode, "VC9");
    ASSERT_EQ(v.Devices.size(), 1);
    EXPECT_EQ(v.Devices[0].At, QDateTime(QDate(2026, 3, 1), QTime(10, 20)));
    EXPECT_EQ(row.value("FollowUp").toString(), "2026-03-03T00:00:00");
    EXPECT_EQ(*v.TempC, 37.0);
}

TEST(MedVisit, PayloadKeysAndValues) {
    const OJson p = sampleVisit().payload();
    std::vector<std::string> keys;
    for (const auto& [k, _] : p.items()) keys.push_back(k);
    // The order of the keys is checked as well as their names. The doctor, billing and stamp
    // columns of the row are absent from the payload.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Id",        "PatientId", "BaseVersion",  "VisitDate", "Template",
                                        "Complaint", "History",   "Exam",         "Plan",      "Notes",
                                        "BpSys",     "BpDia",     "Pulse",        "SpO2",      "TempC",
                                        "WeightKg",  "HeightCm",  "TemplateJson", "FollowUp",  "Status",
                                        "Reason",    "Dx",        "Rx",           "Charges",   "Devices"}));
    // The follow-up goes out as a bare date, although the row stores the same value with a
    // midnight time.
    EXPECT_EQ(p["FollowUp"], "2026-03-03");
    EXPECT_EQ(p["VisitDate"], "2026-03-01T10:15:00");
    // BaseVersion carries the Version the visit held, 3 in the sample.
    EXPECT_EQ(p["BaseVersion"], 3);
    // A whole real must keep its decimal part, so dump() is compared; as numbers, 37 and 37.0
    // would be equal.
    EXPECT_EQ(p["TempC"].dump(), "37.0");
    EXPECT_TRUE(p["Pulse"].is_null());
    EXPECT_EQ(p["TemplateJson"], "{}");
    EXPECT_EQ(p["Reason"], "amended");
    // Unlike the stored RxJson, the payload leaves out VerifyCode.
    EXPECT_EQ(p["Rx"].dump(),
              R"({"Id":"rx1","Notes":"after meals","Lines":[{"Drug":"Amoxicillin","Form":"caps",)"
              R"("Strength":"500 mg","Dose":"1","Frequency":"3/day","Duration":"7 d",)"
              R"("Instructions":""}]})");
    EXPECT_EQ(p["Charges"].dump(), R"([{"SrvID":1,"Text":"Visit","Qty":1.0,"Price":20.0,"Discount":0.0}])");
    EXPECT_EQ(p["Devices"][0]["At"], "2026-03-01T10:20:00");
}

TEST(MedVisit, PrescriptionWithoutLinesIsNotStored) {
    MedVisit v;
    // Notes alone do not make a prescription: without a line, pack() stores empty text and the
    // payload holds null.
    v.Rx = MedRx("", "notes only");
    v.pack();
    EXPECT_EQ(v.RxJson, "");
    EXPECT_TRUE(v.payload()["Rx"].is_null());
}

TEST(MedVisit, NullDoctorUserAndDevicesReadEmpty) {
    QVariantMap row = sampleVisit().toRow().toMap();
    // These two columns accept NULL and read as empty text, unlike the required ones in the next
    // test.
    row.insert("DoctorUser", QVariant());
    row.insert("DevicesJson", QVariant());
    const MedVisit v = MedVisit::fromRow(row);
    EXPECT_EQ(v.DoctorUser, "");
    EXPECT_EQ(v.DevicesJson, "");
    EXPECT_TRUE(v.Devices.isEmpty());
}

TEST(MedVisit, RequiredColumnsRaise) {
    for (const char* c : {"Id", "Template", "TemplateJson", "RxJson", "DoctorUid", "BillIid", "BillTotal",
                          "VisitDate", "CreatedAt"}) {
        QVariantMap row = sampleVisit().toRow().toMap();
        row.insert(c, QVariant());
        EXPECT_THROW(MedVisit::fromRow(row), RowError) << c;
    }
    QVariantMap row = sampleVisit().toRow().toMap();
    row.insert("UpdatedAt", "yesterday");
    EXPECT_THROW(MedVisit::fromRow(row), RowError);
    row = sampleVisit().toRow().toMap();
    // A fraction in a whole-number column fails instead of being cut to 120.
    row.insert("BpSys", 120.5);
    EXPECT_THROW(MedVisit::fromRow(row), RowError);
}

TEST(MedVisit, DamagedColumnsStayIndependent) {
    MedVisit v = sampleVisit();
    // Valid JSON of the wrong shape, an object where a list belongs, empties the diagnoses just as
    // broken text empties the prescription. Charges and devices still come back from the text
    // pack() wrote.
    v.DxJson = R"({"Code": "J20"})";
    v.RxJson = "{broken";
    v.unpack();
    EXPECT_TRUE(v.Dx.isEmpty());
    EXPECT_FALSE(v.Rx.has_value());
    EXPECT_EQ(v.Charges.size(), 1);
    EXPECT_EQ(v.Devices.size(), 1);
}

TEST(MedVisit, DamagedElementsAreSkippedNotTheList) {
    MedVisit v;
    // Of three elements only "junk" is dropped; a missing Code does not discard the third.
    v.DxJson = R"([{"Code":"A","Text":"one","IsPrimary":1}, "junk", {"Text":"two","IsPrimary":true}])";
    // A price that is not a number drops its charge, while absent fields are tolerated.
    v.ChargesJson = R"([{"Price":"x"}, {"Text":"ok","Price":5}])";
    // An empty At keeps the device but leaves it without a time.
    v.DevicesJson = R"([null, {"DevId":"d","At":""}])";
    v.RxJson = R"({"Id":"r","Lines":[{"Drug":"A"}, 3]})";
    v.unpack();
    ASSERT_EQ(v.Dx.size(), 2);
    EXPECT_FALSE(v.Dx[0].IsPrimary);  // only the JSON true counts
    EXPECT_TRUE(v.Dx[1].IsPrimary);
    ASSERT_EQ(v.Charges.size(), 1);
    EXPECT_EQ(v.Charges[0].Text, "ok");
    ASSERT_EQ(v.Devices.size(), 1);
    EXPECT_FALSE(v.Devices[0].At.has_value());
    ASSERT_TRUE(v.Rx.has_value());
    EXPECT_EQ(v.Rx->Lines.size(), 1);
}

TEST(MedVisit, DueExamples) {
    MedVisit v;
    // The lines come to 2 x 15.5 = 31 and 10 - 1 = 9, so 40 in total; the pending 10 leaves 30
    // due.
    v.Charges = {MedCharge{0, "a", 2, 15.5, 0}, MedCharge{0, "b", 1, 10, 1}};
    v.PendingPaid = 10;
    EXPECT_DOUBLE_EQ(v.due(), 30);
    MedVisit billed;
    // With a bill id set, the sum comes from the bill: 50 - 60 = -10. An overpayment stays
    // negative and is not cut to 0.
    billed.BillIid = 7;
    billed.BillTotal = 50;
    billed.Paid = 60;
    EXPECT_DOUBLE_EQ(billed.due(), -10);
    MedVisit cents;
    // 0.125 is exact in binary, so this is a true half: it rounds up to 0.13, where rounding to
    // even would give 0.12.
    cents.Charges = {MedCharge{0, "c", 1, 0.125, 0}};
    EXPECT_DOUBLE_EQ(cents.chargesTotal(), 0.13);
}

TEST(MedVisit, DxAndStatusTexts) {
    // Diagnoses are joined with the Arabic comma, and one without a code shows its text with no
    // leading space.
    EXPECT_EQ(sampleVisit().dxText(), QString::fromUtf8("J20 Acute bronchitis\u060C Fever"));
    MedVisit v;
    // A status outside the known range, such as 5, reads as a draft.
    const std::pair<int, const char*> cases[] = {
        {0, "med.vDraft"}, {1, "med.vClosed"}, {2, "med.vCancelled"}, {5, "med.vDraft"}};
    for (const auto& [status, key] : cases) {
        v.Status = status;
        EXPECT_EQ(v.statusText(), L::t(key)) << status;
    }
    // If both keys gave the same text, the loop above could not tell a closed visit from a draft.
    EXPECT_NE(L::t("med.vClosed"), L::t("med.vDraft"));
}

}  // namespace med_visit_test
