// The scalars and rows that server designs of prescriptions, invoices and reports bind to.
#include "print/designs/med_print.h"
#include "print/docs/doc_fixture.h"

namespace print_docs_test {
namespace {

using PrintValueBuilders = DocTest;

TEST_F(PrintValueBuilders, PrescriptionScalarsAndRows) {
    // Fixes the language of the built words, such as "8 yrs", "Female" and the title. Names and
    // diagnoses stay as they were entered.
    useLang("en");
    const auto [v, rows] = MedPrint::rxValues(samplePatient(), sampleVisit());
    // Some values are derived. The body mass index is 24.5 / (1.25 × 1.25) = 15.68, printed as
    // 15.7. visit.Dx is the diagnosis marked primary, here the second one, while visit.DxAll joins
    // them all in their own order. An empty QString means the name is present but blank.
    const std::pair<const char*, QString> expected[] = {
        {"med.Clinic", QStringLiteral("عيادة النور")},
        {"med.Doctor", QStringLiteral("د. سامي الخطيب")},
        {"med.Specialty", QStringLiteral("طب الأطفال")},
        {"med.License", QStringLiteral("L-2231")},
        {"med.Syndicate", QStringLiteral("نقابة دمشق")},
        {"doc.PrintDate", QStringLiteral("2024-05-06")},
        {"pt.Name", QStringLiteral("ليلى حسن")},
        {"pt.NameEn", QStringLiteral("Layla Hassan")},
        {"pt.FileNo", QStringLiteral("1042")},
        {"pt.Age", QStringLiteral("8 yrs")},
        {"pt.Gender", QStringLiteral("Female")},
        {"pt.BirthDate", QStringLiteral("2016-02-10")},
        {"pt.Phone", QStringLiteral("0944 123 456")},
        {"pt.Idents", QStringLiteral("01020304050")},
        {"pt.Region", QString()},
        {"pt.Allergies", QStringLiteral("البنسلين، الفول")},
        {"pt.Chronic", QStringLiteral("ربو")},
        {"pt.Meds", QString()},
        {"visit.Date", QStringLiteral("2024-05-06")},
        {"visit.Doctor", QStringLiteral("سامي")},
        {"visit.Dx", QStringLiteral("R05 سعال")},
        {"visit.DxAll", QStringLiteral("J02.9 التهاب البلعوم الحاد، R05 سعال")},
        {"visit.FollowUp", QStringLiteral("2024-05-13")},
        {"visit.Bp", QStringLiteral("100/65")},
        {"visit.Pulse", QStringLiteral("96")},
        {"visit.Temp", QStringLiteral("38.0")},
        {"visit.SpO2", QString()},
        {"visit.Weight", QStringLiteral("24.5")},
        {"visit.Height", QStringLiteral("125")},
        {"visit.Bmi", QStringLiteral("15.7")},
        {"doc.Title", QStringLiteral("Prescription")},
        {"rx.Code", QStringLiteral("K7Q2M9")},
        {"rx.Notes", QStringLiteral("راجع عند اللزوم")},
        {"rx.Count", QStringLiteral("2")},
    };
    // The default "<absent>" makes a missing name fail even where a blank value is expected, as
    // for pt.Region.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(v.value(QString::fromLatin1(name), "<absent>"), value) << name;
    // The code holds the prefix TMRX- followed by the same text as rx.Code.
    EXPECT_EQ(v.value(QStringLiteral("rx.Qr")), MedPrint::qrDataUrl(QStringLiteral("TMRX-K7Q2M9")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("line.No")), QStringLiteral("1"));
    // Dose, frequency and duration are joined by dashes; a blank part takes its dash with it, as
    // the second row shows.
    EXPECT_EQ(rows[0].value(QStringLiteral("line.Sig")), QStringLiteral("5 ml — 3× daily — 7 days"));
    EXPECT_EQ(rows[1].value(QStringLiteral("line.Sig")), QStringLiteral("7.5 ml — when febrile"))
        << "a blank frequency is left out";
    EXPECT_EQ(rows[1].value(QStringLiteral("line.Drug")), QStringLiteral("Paracetamol"));
}

TEST_F(PrintValueBuilders, VisitScalarEdgeCases) {
    MedVisit v = sampleVisit();
    // Half a blood pressure is not printed: with the lower value gone, visit.Bp is blank although
    // the upper one is still set.
    v.BpDia.reset();
    // A height of zero has to leave the index blank, since it would otherwise be the divisor.
    v.HeightCm = 0;
    // Without a prescription the count is "0", the code is present but blank and there are no
    // rows.
    v.Rx.reset();
    // With neither user nor name on the visit, visit.Doctor falls back to the doctor name that
    // med.Doctor prints for the sample visit.
    v.DoctorUser.clear();
    v.DoctorName.clear();
    MedPatient p = samplePatient();
    // Zero means not set for both file number and gender, so they print as blank instead of 0.
    p.FileNo = 0;
    p.Gender = 0;
    auto [s, rows] = MedPrint::rxValues(p, v);
    EXPECT_EQ(s.value(QStringLiteral("visit.Bp")), QString());
    EXPECT_EQ(s.value(QStringLiteral("visit.Bmi")), QString());
    EXPECT_EQ(s.value(QStringLiteral("pt.FileNo")), QString());
    EXPECT_EQ(s.value(QStringLiteral("pt.Gender")), QString());
    EXPECT_EQ(s.value(QStringLiteral("rx.Qr"), "<absent>"), QString());
    EXPECT_EQ(s.value(QStringLiteral("rx.Count")), QStringLiteral("0"));
    EXPECT_EQ(s.value(QStringLiteral("visit.Doctor")), QStringLiteral("د. سامي الخطيب"));
    EXPECT_TRUE(rows.isEmpty());

    v = sampleVisit();
    // 70 / (1.75 × 1.75) = 22.86, printed as 22.9.
    v.WeightKg = 70;
    v.HeightCm = 175;
    // Once the second diagnosis is no longer primary, visit.Dx takes the first in the list.
    v.Dx[1].IsPrimary = false;
    // Name and license follow the doctor of the visit, but the syndicate stays that of the clinic.
    v.DoctorUser = QStringLiteral("dr.rana");
    std::tie(s, rows) = MedPrint::rxValues(p, v);
    EXPECT_EQ(s.value(QStringLiteral("visit.Bmi")), QStringLiteral("22.9"));
    EXPECT_EQ(s.value(QStringLiteral("visit.Dx")), QStringLiteral("J02.9 التهاب البلعوم الحاد"));
    EXPECT_EQ(s.value(QStringLiteral("med.Doctor")), QStringLiteral("د. رنا حداد"));
    EXPECT_EQ(s.value(QStringLiteral("med.License")), QStringLiteral("L-77"));
    EXPECT_EQ(s.value(QStringLiteral("med.Syndicate")), QStringLiteral("نقابة دمشق")) << "never replaced";
}

TEST_F(PrintValueBuilders, InvoiceScalarsOfAnInsuredBillWithoutPatientOnTheDevice) {
    useLang("en");
    // The bill mixes numbers, numeric texts and one unusable text. It is paid beyond its total,
    // and its blank vatInvNum leaves inv.Ref equal to the invoice number.
    const Js bill(OJson{
        {"invNo", "INV-9"},
        {"vatInvNum", ""},
        {"date", "2024-05-06"},
        {"time", "10:00"},
        {"patient", "Omar"},
        {"fileNo", "77"},
        {"currency", "SYP"},
        {"total", 1234.5},
        {"paid", 1300},
        {"company", "Shifa"},
        {"memberNo", "M1"},
        {"ins", 1000},
        {"patientPart", 234.5},
        {"lines",
         OJson::array(
             {{{"text", "Consult"}, {"qty", "2"}, {"unit", "617.25"}, {"rate", "x"}, {"net", 1234.5}}})}});
    // The null patient leaves the bill as the source of name and file number. The last argument
    // holds the labels, from which the currency name for the amount in words is taken.
    const auto [v, rows] =
        MedPrint::invoiceValues(bill, nullptr, {{QStringLiteral("curr.Name"), QStringLiteral("pounds")}});
    // 1234.5 - 1300 is negative, so totals.Due stops at 0.00. Amounts get two decimals, and
    // seller.Name falls back to the clinic's name because the labels have none.
    const std::pair<const char*, QString> expected[] = {
        {"inv.Title", QStringLiteral("Invoice")},
        {"doc.Title", QStringLiteral("Invoice")},
        {"inv.No", QStringLiteral("INV-9")},
        {"inv.Ref", QStringLiteral("INV-9")},
        {"inv.Qr", QString()},
        {"seller.Name", QStringLiteral("عيادة النور")},
        {"totals.Total", QStringLiteral("1234.50")},
        {"totals.Due", QStringLiteral("0.00")},
        {"totals.Insurer", QStringLiteral("1000.00")},
        {"totals.Patient", QStringLiteral("234.50")},
        {"ins.Company", QStringLiteral("Shifa")},
        {"ins.MemberNo", QStringLiteral("M1")},
        {"pt.Name", QStringLiteral("Omar")},
        {"pt.FileNo", QStringLiteral("77")},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(v.value(QString::fromLatin1(name), "<absent>"), value) << name;
    // contains() is used because these names must be missing altogether, not present with a blank
    // value.
    EXPECT_FALSE(v.contains(QStringLiteral("pt.Age"))) << "no other patient value without a patient";
    EXPECT_FALSE(v.contains(QStringLiteral("seller.Vat")));
    // Compared without regard to case, since the test pins the currency name from the labels and
    // not how the sentence is capitalized.
    EXPECT_TRUE(
        v.value(QStringLiteral("totals.TotalText")).contains(QStringLiteral("POUNDS"), Qt::CaseInsensitive))
        << v.value(QStringLiteral("totals.TotalText")).toStdString();
    ASSERT_EQ(rows.size(), 1);
    // Quantity and unit price came as texts and keep their form, while the rate "x" is no number
    // and becomes 0.
    EXPECT_EQ(rows[0].value(QStringLiteral("line.Qty")), QStringLiteral("2"));
    EXPECT_EQ(rows[0].value(QStringLiteral("line.Unit")), QStringLiteral("617.25"));
    EXPECT_EQ(rows[0].value(QStringLiteral("line.Rate")), QStringLiteral("0"));
}

TEST_F(PrintValueBuilders, InvoiceWithoutCompanySetsNoInsuranceNamesAndTakesTheSellerLabel) {
    // No company, so the insurance names below must not be set at all. The code text and the
    // seller's tax number are given this time.
    const Js bill(OJson{{"total", 10}, {"paid", 2.5}, {"qr", "ABC"}, {"sellerVat", "V1"}});
    const auto [v, rows] = MedPrint::invoiceValues(
        bill, nullptr, {{QStringLiteral("seller.Name"), QStringLiteral("Seller Co")}});
    for (const char* name : {"ins.Company", "ins.MemberNo", "ins.Plan", "ins.Approval", "ins.Share",
                             "totals.Insurer", "totals.Patient"})
        EXPECT_FALSE(v.contains(QString::fromLatin1(name))) << name;
    // A seller label wins over the clinic's name, which the previous test saw as the fallback.
    EXPECT_EQ(v.value(QStringLiteral("seller.Name")), QStringLiteral("Seller Co"));
    EXPECT_EQ(v.value(QStringLiteral("seller.Vat")), QStringLiteral("V1"));
    // No language is set in this test, so the title is looked up instead of written out.
    EXPECT_EQ(v.value(QStringLiteral("inv.Title")), L::t(QStringLiteral("med.invTaxTitle")));
    // 10 - 2.5 leaves 7.50 to pay.
    EXPECT_EQ(v.value(QStringLiteral("totals.Due")), QStringLiteral("7.50"));
    EXPECT_EQ(v.value(QStringLiteral("inv.Qr")), MedPrint::qrDataUrl(QStringLiteral("ABC")));
}

TEST_F(PrintValueBuilders, SubUnitDecimalsFallBackToTwo) {
    useLang("en");
    const Js bill(OJson{{"total", 1.5}, {"currency", "USD"}});
    // Words the same 1.5 with different decimal counts, so results are compared with each other
    // and no sentence has to be spelled out here.
    const auto words = [&](const QString& subCnt) {
        return MedPrint::invoiceValues(bill, nullptr,
                                       {{QStringLiteral("curr.Sub"), QStringLiteral("cents")},
                                        {QStringLiteral("curr.SubCnt"), subCnt}})
            .first.value(QStringLiteral("totals.TotalText"));
    };
    // Zero and a text that is no number both count as two decimals. Three is a usable count and
    // must change the words, which proves that the label is read at all.
    EXPECT_EQ(words(QStringLiteral("0")), words(QStringLiteral("2")));
    EXPECT_EQ(words(QStringLiteral("x")), words(QStringLiteral("2")));
    EXPECT_NE(words(QStringLiteral("3")), words(QStringLiteral("2")));
}

TEST_F(PrintValueBuilders, ReportScalarsAndOneRowPerDiagnosis) {
    useLang("en");
    const auto [v, rows] = MedPrint::reportValues(samplePatient(), sampleVisit());
    EXPECT_EQ(v.value(QStringLiteral("doc.Title")), QStringLiteral("Medical report"));
    EXPECT_EQ(v.value(QStringLiteral("visit.Temp")), QStringLiteral("38.0"));
    EXPECT_EQ(v.value(QStringLiteral("pt.Allergies")), QStringLiteral("البنسلين، الفول"));
    // The report shares the visit and patient values with the prescription but has none of the rx
    // names.
    EXPECT_FALSE(v.contains(QStringLiteral("rx.Code")));
    ASSERT_EQ(rows.size(), 2);
    // Compares the whole row, so an additional or missing name fails as well as a wrong value.
    EXPECT_EQ(rows[1], (PrintValues{{QStringLiteral("line.No"), QStringLiteral("2")},
                                    {QStringLiteral("line.Code"), QStringLiteral("R05")},
                                    {QStringLiteral("line.Text"), QStringLiteral("سعال")}}));
    MedVisit none = sampleVisit();
    // Without diagnoses there are no rows, not one blank row.
    none.Dx.clear();
    EXPECT_TRUE(MedPrint::reportValues(samplePatient(), none).second.isEmpty());
}

}  // namespace
}  // namespace print_docs_test
