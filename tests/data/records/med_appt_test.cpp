/*
 * Checks how an appointment moves between its stored row and its fields, and what is worked out
 * from those fields. fromRow() reads a row and toRow() writes one, with the charges held as JSON
 * text in a single column: pack() writes that text from the list and unpack() rebuilds the list
 * from it. The remaining tests cover the queue text, the amount due, insurance and the rounding of
 * cents.
 */
#include <gtest/gtest.h>

#include "data/records/med_appt.h"

namespace {

// Sets many fields to values other than their defaults, so a column lost in the round trip shows
// up. Each call gives a new map that a test may change.
QVariantMap fullRow() {
    MedAppt a;
    a.Id = "a1";
    a.Scope = "clinic1";
    a.PatientId = "p1";
    a.PatientName = "Sara";
    a.Phone = "0999";
    a.DoctorUser = "dr";
    a.DoctorName = "Dr Omar";
    a.StartAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    a.DurationMin = 20;
    a.Kind = "followup";
    a.Status = 1;
    a.QueueDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    a.LocalQueueNo = 3;
    a.ArrivedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 25, 10));
    a.DeptId = "lab";
    a.ForDoctor = "dr2";
    a.Charges = {MedCharge{12, "CBC", 2, 10, 25}};
    a.pack();
    a.BillIid = 4;
    a.BillTotal = 30;
    a.HasResult = true;
    a.PayCover = "c1";
    a.PayManual = true;
    a.PayEst = 7.5;
    return a.toRow().toMap();
}

TEST(MedAppt, NewRecordWritesDefaults) {
    const OrderedRow r = MedAppt().toRow();
    ASSERT_EQ(r.size(), 37);
    EXPECT_EQ(r.columns().mid(0, 10),
              QStringList({"BillIns", "BillGross", "BillMoved", "BillComp", "BillApproval", "BillClaim",
                           "PayCover", "PayManual", "PayEst", "Id"}));
    EXPECT_EQ(r.columns().last(), "HasResult");
    EXPECT_EQ(r.value("DurationMin").toInt(), 15);
    EXPECT_EQ(r.value("Kind").toString(), "exam");
    EXPECT_EQ(r.value("Status").toInt(), 0);
    EXPECT_EQ(r.value("ChargesJson").toString(), "[]");
    // -1 marks a missing estimate, which due() passes over.
    EXPECT_EQ(r.value("PayEst").toDouble(), -1);
    EXPECT_EQ(r.value("StartAt").toString(), "2000-01-01T00:00:00");
    for (const char* c : {"PatientId", "QueueDate", "ArrivedAt", "VisitId"})
        EXPECT_TRUE(r.value(c).isNull()) << c;
}

TEST(MedAppt, RowRoundTrip) {
    const QVariantMap row = fullRow();
    const MedAppt a = MedAppt::fromRow(row);
    EXPECT_EQ(a.toRow().toMap(), row);
    EXPECT_EQ(a.ArrivedAt->time(), QTime(9, 25, 10));
    ASSERT_EQ(a.Charges.size(), 1);
    EXPECT_EQ(a.Charges[0].Text, "CBC");
    EXPECT_EQ(row.value("ChargesJson").toString(),
              R"([{"SrvId":12,"Text":"CBC","Qty":2.0,"Price":10.0,"Discount":25.0}])");
    EXPECT_TRUE(a.isTicket());
    EXPECT_TRUE(a.PayManual);
}

TEST(MedAppt, LaterColumnsMayBeAbsent) {
    QVariantMap row = fullRow();
    // All these columns are removed together, and the read then gives the same values as a new
    // record, such as -1 for PayEst and "[]" for ChargesJson.
    for (const char* c : {"BillIns", "BillGross", "BillMoved", "BillComp", "BillApproval", "BillClaim",
                          "PayCover", "PayManual", "PayEst", "DeptId", "ForDoctor", "ChargesJson", "BillIid",
                          "BillTotal", "Paid", "PendingPaid", "BillQueued", "HasResult"})
        row.remove(c);
    const MedAppt a = MedAppt::fromRow(row);
    EXPECT_EQ(a.PayEst, -1);
    EXPECT_EQ(a.BillIns, 0);
    EXPECT_EQ(a.BillComp, "");
    EXPECT_EQ(a.BillClaim, 0);
    EXPECT_FALSE(a.PayManual);
    EXPECT_EQ(a.ChargesJson, "[]");
    EXPECT_TRUE(a.Charges.isEmpty());
    EXPECT_FALSE(a.isTicket());
}

TEST(MedAppt, RequiredColumnsRaise) {
    // A null is refused just like a missing column. The row is rebuilt before each change so that
    // one fault is tested at a time.
    for (const char* c : {"Id", "PatientName", "Kind", "Notes", "DurationMin", "QueueNo", "StartAt"}) {
        QVariantMap row = fullRow();
        row.remove(c);
        EXPECT_THROW(MedAppt::fromRow(row), RowError) << c;
        row = fullRow();
        row.insert(c, QVariant());
        EXPECT_THROW(MedAppt::fromRow(row), RowError) << c;
    }
    QVariantMap row = fullRow();
    // Text is not converted for this whole-number column, even when it holds digits.
    row.insert("Status", "1");
    EXPECT_THROW(MedAppt::fromRow(row), RowError);
    row = fullRow();
    row.insert("StartAt", "not a time");
    EXPECT_THROW(MedAppt::fromRow(row), RowError);
    row = fullRow();
    // PayEst may be absent, but a value that is present has to be a number.
    row.insert("PayEst", "cheap");
    EXPECT_THROW(MedAppt::fromRow(row), RowError);
}

TEST(MedAppt, QueueText) {
    MedAppt a;
    a.QueueNo = 12;
    a.LocalQueueNo = 3;
    // QueueNo wins when it is set. The local number, marked with ~, stands in while QueueNo is 0,
    // and with both at 0 the text is empty.
    EXPECT_EQ(a.queueText(), "12");
    a.QueueNo = 0;
    EXPECT_EQ(a.queueText(), "~3");
    a.LocalQueueNo = 0;
    EXPECT_EQ(a.queueText(), "");
}

TEST(MedAppt, DuePrefersBillThenEstimateThenCharges) {
    MedAppt a;
    a.Charges = {MedCharge{0, "x", 1, 100, 0}};
    a.PayEst = 25;
    a.PendingPaid = 5;
    // 25 - 5 = 20: the estimate goes before the charge total of 100, and a pending payment is
    // already taken off.
    EXPECT_DOUBLE_EQ(a.due(), 20);
    a.PayEst = -1;
    EXPECT_DOUBLE_EQ(a.due(), 95);
    // NaN counts as no estimate, just like -1, so the charges are used: 100 - 5 = 95.
    a.PayEst = std::nan("");
    EXPECT_DOUBLE_EQ(a.due(), 95);
    a.BillIid = 3;
    a.BillTotal = 40;
    a.Paid = 50;
    // With a bill, both payments are taken off: 40 - 50 - 5 = -15. The result is not held at zero,
    // so an overpayment shows as a negative amount.
    EXPECT_DOUBLE_EQ(a.due(), -15);
}

TEST(MedAppt, ChargeLineWithLargeDiscountIsNegative) {
    MedAppt a;
    a.Charges = {MedCharge{0, "a", 2, 10, 25}, MedCharge{0, "b", 1, 10, 0}};
    // The discount is an amount for the line, not a percentage: 2 * 10 - 25 = -5, and -5 + 10 = 5.
    // Holding each line at zero would give 10.
    EXPECT_DOUBLE_EQ(a.chargesTotal(), 5);
}

TEST(MedAppt, InsuredFollowsCompany) {
    MedAppt a;
    a.BillIid = 9;
    EXPECT_FALSE(a.insured());
    a.BillComp = "co1";
    EXPECT_TRUE(a.insured());
}

TEST(MedCharge, ReadsDefaultsAndSkipsOnlyDamagedLines) {
    MedAppt a;
    a.ChargesJson =
        R"([{"SrvId": 3.9, "Text": "Visit"}, {"Qty": "2", "Text": "bad"}, 5, {"Text": "Free", "Price": 7}])";
    a.unpack();
    // The line with a text Qty and the bare 5 are dropped. The others fill missing keys with Qty 1
    // and zero amounts, and SrvId 3.9 is cut to 3.
    ASSERT_EQ(a.Charges.size(), 2);
    EXPECT_EQ(a.Charges[0].SrvId, 3);
    EXPECT_EQ(a.Charges[0].Qty, 1);
    EXPECT_EQ(a.Charges[0].Price, 0);
    EXPECT_EQ(a.Charges[1].Text, "Free");
    EXPECT_EQ(a.Charges[1].Price, 7);
    // the next save keeps the good lines
    EXPECT_EQ(a.pack(), R"([{"SrvId":3,"Text":"Visit","Qty":1.0,"Price":0.0,"Discount":0.0},)"
                        R"({"SrvId":0,"Text":"Free","Qty":1.0,"Price":7.0,"Discount":0.0}])");
}

TEST(MedCharge, DamagedColumnGivesNoCharges) {
    // Covers text that is not JSON, JSON that is not a list, and a list without objects; unpack()
    // must give an empty list for each and not throw.
    for (const char* text : {"{", R"({"SrvId": 1})", "", "  ", "[1, 2]"}) {
        MedAppt a;
        a.ChargesJson = text;
        a.unpack();
        EXPECT_TRUE(a.Charges.isEmpty()) << text;
    }
}

TEST(MedCharge, PayloadUsesSrvIDKey) {
    const OJson p = MedCharge{5, "X", 1, 2.5, 0}.toPayload();
    // The payload spells the key SrvID while the stored column uses SrvId, so the two forms are
    // not interchangeable.
    EXPECT_EQ(p.dump(), R"({"SrvID":5,"Text":"X","Qty":1.0,"Price":2.5,"Discount":0.0})");
}

TEST(InsBill, RoundCentsHalvesAwayFromZero) {
    // 0.125 is exact in binary and so a true tie, which rounding half to even would turn into
    // 0.12.
    EXPECT_DOUBLE_EQ(InsBill::roundCents(0.125), 0.13);
    EXPECT_DOUBLE_EQ(InsBill::roundCents(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(InsBill::roundCents(2.004), 2.0);
}

}  // namespace
