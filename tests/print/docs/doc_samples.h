/*
 * Builds bills, debtors, consents, lab results and visits in memory and lists them in one table,
 * where a row pairs a name, a language and a letterhead with a function that renders a document to
 * HTML. Rendering is deferred: a test takes a row, sets its language and clinic, and only then
 * calls the function, because the document builders read that shared state instead of getting it
 * as arguments. The golden and PDF suites both draw on the table, so a new row adds a test to
 * each. Figures in the bills and claims come as numbers, numeric strings and unreadable text, so
 * the output also depends on how the builders read them.
 */
#pragma once
// Sample replies and records for every built-in document, and the table of documents with the language
// and letterhead each is printed in; shared by the golden texts and the PDF pictures.
#include <functional>

#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_debtor.h"
#include "data/records/med_result.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/documents.h"

namespace print_docs_test {

struct GoldenCase {
    // Serves as the golden's name, the stem of the PDF and picture files, and the test name once
    // its dashes become underscores. GoogleTest wants unique names, so two rows must not differ
    // only in a dash against an underscore.
    const char* name;
    const char* lang;
    Head head;
    // Call it only after the row's language and clinic are set. It renders anew on each call, so
    // nothing from an earlier language is kept.
    std::function<QString()> make;
};

// clang-format off
inline Js plainBill() {
    // No line has a tax rate, so this stays a plain invoice. The second line gives quantity and
    // unit price as strings: 2 times 7500 is its net of 15000, and 30000 + 15000 is the total of
    // 45000. With 20000 paid, 25000 is left, which the PDF test looks for as "25,000.00 SYP".
    return Js(OJson{{"ok", true}, {"invNo", "INV-1001"}, {"date", "2024-05-06"}, {"time", "09:40"},
                    {"patient", "ليلى حسن"}, {"fileNo", "1042"}, {"currency", "SYP"}, {"subtotal", 45000},
                    {"total", 45000}, {"paid", 20000},
                    {"lines", OJson::array({{{"text", "معاينة أطفال"}, {"qty", 1}, {"unit", 30000}, {"net", 30000}},
                                            {{"text", "رذاذ"}, {"qty", "2"}, {"unit", "7500"}, {"net", 15000}}})}});
}

// The rate on its one line turns the invoice to the tax layout. With inclusive false the tax is
// added on top: 15% of 200 is 30, so the total is 230, and paid matches it, leaving nothing owed.
inline Js taxBill() {
    return Js(OJson{{"ok", true}, {"invNo", "INV-1002"}, {"vatInvNum", "VAT-2024-77"}, {"date", "2024-05-06"},
                    {"time", "10:05"}, {"patient", "Layla Hassan"}, {"fileNo", "1042"}, {"currency", "SAR"},
                    {"sellerName", "Al Noor Medical Co."}, {"sellerVat", "300012345600003"}, {"subtotal", 200},
                    {"tax", 30}, {"total", 230}, {"inclusive", false}, {"paid", 230},
                    {"lines", OJson::array({{{"text", "Consultation"}, {"qty", 1}, {"unit", 200}, {"rate", 15},
                                             {"tax", 30}, {"net", 230}}})}});
}

// The parts must keep adding up when a figure changes: 20% of 60000 is the patient's 12000 and the
// insurer carries 48000. Of the patient's part 5000 is paid, so 7000 remains. The second line has
// a fractional quantity and a unit price that is no number, while its net is still given. The
// claim forms are printed from this bill too.
inline Js insuredBill() {
    return Js(OJson{{"ok", true}, {"invNo", "INV-1003"}, {"date", "2024-05-06"}, {"time", "11:00"},
                    {"patient", "Layla Hassan"}, {"fileNo", "1042"}, {"currency", "SYP"}, {"total", 60000},
                    {"company", "Shifa Insurance"}, {"memberNo", "SH-99812"}, {"plan", "Gold"},
                    {"approvalNo", "AP-5521"}, {"shareText", "20%"}, {"ins", 48000}, {"patientPart", 12000},
                    {"paid", 5000},
                    {"lines", OJson::array({{{"text", "Consultation"}, {"qty", 1}, {"unit", 40000}, {"net", 40000}},
                                            {{"text", "X-ray, chest"}, {"qty", 1.5}, {"unit", "n/a"}, {"net", 20000}}})}});
}
// clang-format on

inline Js claimBatch() {
    // In the first line the gross is a string, and 1250.5 less the share of 250 gives the claimed
    // 1000.5. The second line has no patientShare key, an empty approval and a file number that is
    // not numeric, so the table has to cope with all three. The time in sentAt is dropped in
    // print: the sheet is dated 2024-05-02, not by the end of the period.
    return Js(
        OJson{{"ok", true},
              {"claim",
               {{"no", 17}, {"from", "2024-04-01"}, {"to", "2024-04-30"}, {"sentAt", "2024-05-02T08:10:00"}}},
              {"lines", OJson::array({{{"at", "2024-04-03"},
                                       {"patient", "ليلى حسن"},
                                       {"fileNo", "0042"},
                                       {"memberNo", "SH-99812"},
                                       {"approval", "AP-1"},
                                       {"services", "معاينة"},
                                       {"gross", "1250.5"},
                                       {"patientShare", 250},
                                       {"claimed", 1000.5}},
                                      {{"at", "2024-04-09"},
                                       {"patient", "Omar Said"},
                                       {"fileNo", "x"},
                                       {"memberNo", "SH-1200"},
                                       {"approval", ""},
                                       {"services", "X-ray"},
                                       {"gross", 3000},
                                       {"claimed", 2400}}})}});
}

inline QList<MedDebtor> debtors() {
    MedDebtor a(QStringLiteral("p1"));
    a.name = QStringLiteral("ليلى حسن");
    a.phone = QStringLiteral("0944 123 456");
    a.fileNo = 1042;
    a.amount = 25000;
    a.count = 2;
    a.oldestText = QStringLiteral("2024-03-02T10:00:00");
    // Name, phone, file number and oldest date keep their defaults here, so this row shows what
    // the list prints for a debtor with little more than an amount. That amount has a fraction,
    // unlike the first one.
    MedDebtor b(QStringLiteral("p2"));
    b.amount = 7500.5;
    b.count = 1;
    return {a, b};
}

// A language of 1 gives the English form and any other value the Arabic one. It is the language of
// the form, not of the interface, and the table crosses the two: consent(1) runs under "ar" and
// consent(0) under "en".
inline documents::ConsentInput consent(int language) {
    documents::ConsentInput in;
    in.time = QDateTime(QDate(2024, 5, 6), QTime(9, 50));
    in.language = language;
    in.title = language == 1 ? QStringLiteral("Consent to vaccination") : QStringLiteral("موافقة على اللقاح");
    in.text = language == 1
                  ? QStringLiteral(
                        "I agree that my child Layla Hassan receives the vaccine.\nRisks were explained.")
                  : QStringLiteral("أوافق على إعطاء طفلتي ليلى حسن اللقاح.\nشُرحت لي المخاطر.");
    // The names stay Arabic in both forms, so the English one also shows right-to-left names
    // inside left-to-right text.
    in.patientName = QStringLiteral("ليلى حسن");
    in.guardianName = QStringLiteral("حسن علي");
    in.guardianRelation = language == 1 ? QStringLiteral("father") : QStringLiteral("الأب");
    in.patientSignature = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    in.procedure = language == 1 ? QStringLiteral("MMR vaccine") : QStringLiteral("لقاح MMR");
    in.doctorName = QStringLiteral("د. سامي الخطيب");
    in.doctorLicense = QStringLiteral("L-2231");
    in.doctorUser = QStringLiteral("dr.sami");
    // A web address is not carried PNG data, so no picture is drawn for the doctor, while the
    // patient's data URL above is drawn. One sheet thus shows both outcomes.
    in.doctorSignature = QStringLiteral("https://example.com/sig.png");
    in.deviceName = QStringLiteral("Reception-1");
    return in;
}

// The Id has to equal the ApptId in labResult, as the two are printed together. ForDoctor is a
// colleague from the sample doctors list, not the signed-in doctor.
inline MedAppt labTicket() {
    MedAppt t;
    t.Id = QStringLiteral("t2");
    t.DeptId = QStringLiteral("lab1");
    t.ForDoctor = QStringLiteral("dr.rana");
    t.Notes = QStringLiteral("صائم");
    return t;
}

inline MedResult labResult() {
    MedResult r;
    r.Id = QStringLiteral("r2");
    r.ApptId = QStringLiteral("t2");
    r.CreatedBy = QStringLiteral("lab.tech");
    r.CreatedByName = QStringLiteral("Nour");
    r.CreatedAt = QDateTime(QDate(2024, 5, 6), QTime(10, 10));
    // Of the two values on this sheet only hemoglobin also appears in labHistory, so the printed
    // result has one value with an earlier reading and one without.
    LabValue hb;
    hb.id = QStringLiteral("hb");
    hb.n = QStringLiteral("خضاب");
    hb.ne = QStringLiteral("Hemoglobin");
    hb.g = QStringLiteral("CBC");
    hb.u = QStringLiteral("g/dL");
    hb.v = QStringLiteral("9.1");
    hb.lo = 11.5;
    hb.hi = 15.5;
    hb.f = QStringLiteral("L");
    LabValue k;
    k.id = QStringLiteral("k");
    k.ne = QStringLiteral("Potassium");
    k.g = QStringLiteral("Chemistry");
    k.u = QStringLiteral("mmol/L");
    k.v = QStringLiteral("6.9");
    k.lo = 3.5;
    k.hi = 5.1;
    k.ch = 6.5;
    k.f = QStringLiteral("HH");
    // Going through LabSheet keeps the stored text in the format the record itself writes; a
    // hand-written literal would fall behind when that format changes.
    r.Lab = LabSheet{{hb, k}, QStringLiteral("Sample slightly haemolysed")}.encode();
    r.Used = QStringLiteral(R"([{"name":"أنبوب EDTA","amount":"1","unit":"قطعة"}])");
    return r;
}

// A single sheet of another ticket, taken on 2024-03-01, about two months before labResult. Its
// remark is left empty.
inline QList<LabEntry> labHistory() {
    LabValue hb;
    hb.id = QStringLiteral("hb");
    hb.ne = QStringLiteral("Hemoglobin");
    hb.v = QStringLiteral("10.2");
    return {LabEntry{QStringLiteral("t1"), QDateTime(QDate(2024, 3, 1), QTime(9, 0)), LabSheet{{hb}, {}}}};
}

// Returns finished HTML instead of a record, so the table can hold the function itself as a row's
// make. The lab sheet stays unset and the history is empty, which leaves the two-line text as the
// whole content.
inline QString textResult() {
    MedAppt ticket;
    ticket.Id = QStringLiteral("t3");
    ticket.DeptId = QStringLiteral("lab1");
    ticket.ForDoctor = QStringLiteral("nobody");
    MedResult r;
    r.ApptId = QStringLiteral("t3");
    r.CreatedBy = QStringLiteral("lab.tech");
    r.CreatedAt = QDateTime(QDate(2024, 5, 6), QTime(8, 5));
    r.Text = QStringLiteral("صورة الصدر: لا ارتشاحات.\nالقلب طبيعي الحجم.");
    return documents::resultHtml(samplePatient(), ticket, r, {});
}

// The sample visit with lines as the drug catalogue fills them (English forms and directions).
inline MedVisit catalogueRxVisit() {
    // Only the prescription lines are replaced; diagnoses, vitals and the rest stay those of the
    // sample visit. That visit has to hold a prescription, since Rx is dereferenced here.
    MedVisit v = sampleVisit();
    // The values go by position: drug, form, strength, dose, frequency, duration, note. All are
    // strings, so two swapped ones would still compile.
    v.Rx->Lines = {MedRxLine{QStringLiteral("Amoxicillin"), QStringLiteral("Capsule"),
                             QStringLiteral("500 mg"), QStringLiteral("1 capsule"),
                             QStringLiteral("3 times daily"), QStringLiteral("7 days"), QString()},
                   MedRxLine{QStringLiteral("Ibuprofen"), QStringLiteral("Suspension"),
                             QStringLiteral("100 mg/5 ml"), QStringLiteral("5 ml"),
                             QStringLiteral("every 6 hours as needed"), QStringLiteral("3 days"), QString()}};
    return v;
}

inline const QList<GoldenCase>& documentCases() {
    // Built on the first call and shared by all later ones, so it does not depend on the order in
    // which globals are initialised. Callers may take begin() and end() from separate calls
    // because both refer to this same list. Rows with a QR picture pass the exact text that
    // withRealQr searches for in the PDF test; a different text would stay as it is there.
    static const QList<GoldenCase> cases = {
        {"rx-plain-ar", "ar", Head::None,
         [] { return documents::rxHtml(samplePatient(), sampleVisit(), "UVJQTkc="); }},
        {"rx-letterhead-en", "en", Head::Plain,
         [] { return documents::rxHtml(samplePatient(), sampleVisit(), "UVJQTkc="); }},
        {"rx-top35-ar", "ar", Head::Top35,
         [] { return documents::rxHtml(samplePatient(), sampleVisit(), {}); }},
        {"rx-own-head-ar", "ar", Head::OwnHead,
         [] { return documents::rxHtml(samplePatient(), sampleVisit(), "UVJQTkc="); }},
        {"rx-catalogue-fr", "fr", Head::Plain,
         [] { return documents::rxHtml(samplePatient(), catalogueRxVisit(), "UVJQTkc="); }},
        {"rx-catalogue-ar", "ar", Head::Plain,
         [] { return documents::rxHtml(samplePatient(), catalogueRxVisit(), "UVJQTkc="); }},
        {"invoice-plain-ar", "ar", Head::Plain, [] { return documents::invoiceHtml(plainBill(), {}); }},
        {"invoice-tax-en", "en", Head::None, [] { return documents::invoiceHtml(taxBill(), "UVJQTkc="); }},
        {"invoice-insured-ar", "ar", Head::None, [] { return documents::invoiceHtml(insuredBill(), {}); }},
        {"cashbox-plain-ar", "ar", Head::None,
         [] {
             // The two amounts, 30000 and 15000.4, make the 45000.4 passed as the total. The
             // second row has no time, patient or file number, and two collectors are enough to
             // bring out the summary.
             return documents::cashBoxHtml(
                 true, "2024-05-06",
                 {{QDateTime(QDate(2024, 5, 6), QTime(9, 5)), "ليلى حسن", "1042", 501, "رنا", 30000},
                  {std::nullopt, QString(), QString(), 502, "Sami", 15000.4}},
                 {{"رنا", 1, 30000}, {"Sami", 1, 15000.4}}, 45000.4);
         }},
        {"cashbox-letterhead-en", "en", Head::Plain,
         [] {
             // A day without any receipts: no rows, a zero total, and a single collector, which is
             // too few for a summary.
             return documents::cashBoxHtml(false, "2024-05-06", {}, {{"Sami", 0, 0}}, 0);
         }},
        {"claimbatch-en", "en", Head::None,
         [] { return documents::claimBatchHtml(claimBatch(), "Shifa Insurance"); }},
        {"debtors-ar", "ar", Head::Plain, [] { return documents::debtorsHtml(debtors(), true, false); }},
        {"consent-en", "ar", Head::None, [] { return documents::consentHtml(consent(1), samplePatient()); }},
        {"consent-ar", "en", Head::OwnHead,
         [] { return documents::consentHtml(consent(0), samplePatient()); }},
        {"receipt-80-en", "en", Head::Plain,
         [] { return documents::testReceiptHtml("XP-80", 576, 2, "Thank you\n  "); }},
        {"receipt-58-ar", "ar", Head::None,
         [] { return documents::testReceiptHtml("POS-58", 384, 1, "   "); }},
        {"report-plain-ar", "ar", Head::None,
         [] { return documents::reportHtml(documents::reportValues(samplePatient(), sampleVisit())); }},
        {"report-letterhead-en", "en", Head::Plain,
         [] { return documents::reportHtml(documents::reportValues(samplePatient(), sampleVisit())); }},
        {"result-text-ar", "ar", Head::None, textResult},
        {"result-lab-en", "en", Head::Plain,
         [] { return documents::resultHtml(samplePatient(), labTicket(), labResult(), labHistory()); }},
        {"claimform-en", "en", Head::None,
         [] {
             // The last argument is a whole data URL here, while the QR arguments of other rows
             // are bare base64. The letterhead row below passes none.
             return documents::claimFormHtml(insuredBill(), samplePatient(), sampleVisit(),
                                             "data:image/png;base64,U0lH");
         }},
        {"claimform-letterhead-ar", "ar", Head::OwnHead,
         [] { return documents::claimFormHtml(insuredBill(), samplePatient(), sampleVisit(), {}); }},
        {"card-ar", "ar", Head::Plain,
         [] { return documents::cardHtml(samplePatient(), "4821907733", "8841-2290", "UVJQTkc="); }},
    };
    return cases;
}

}  // namespace print_docs_test
