// The values server designs bind to: every value final display text, formatted before it is stored.
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/l10n/rx_phrases.h"
#include "core/rules/med_regions.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "print/designs/med_print.h"
#include "print/docs/visit_doctor.h"
#include "print/format/amount_words.h"
#include "print/format/net_format.h"
#include "print/format/net_number_format.h"

namespace {

// An unset reading gives an empty text, so a value that was not taken never prints as 0.
QString valueNum(std::optional<double> v, const QString& format = QStringLiteral("0.##")) {
    return v ? netFormatDouble(format, *v) : QString();
}

// Widens a whole-number reading so that it can go through valueNum(); an unset one stays unset.
std::optional<double> valueWide(const std::optional<long long>& v) {
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}

// Joins the texts of the entries with exactly this kind, in the patient's order, with an Arabic
// comma and a space. As bound in commonValues(), kind 1 is allergies, 2 chronic conditions and 3
// medicines. No match gives an empty text.
QString safetyTexts(const MedPatient& patient, int kind) {
    QStringList texts;
    for (const auto& s : patient.Safety)
        if (s.Kind == kind) texts.append(s.Text);
    return texts.join(QStringLiteral("\u060C "));
}

// Fills the clinic, doctor and patient keys shared by the three documents. It has to run before
// visitValues(), which overwrites some "med." keys. With a null patient no "pt." key is set at
// all, and invoiceValues() then supplies the name and file number from the bill.
void commonValues(PrintValues& v, const MedPatient* patient) {
    const MedEssentials& med = AppSession::med();
    v.insert(QStringLiteral("med.Clinic"), med.clinic.name);
    v.insert(QStringLiteral("med.Doctor"), med.doctor.fullName);
    v.insert(QStringLiteral("med.Specialty"), med.doctor.specialty);
    v.insert(QStringLiteral("med.License"), med.doctor.licenseNo);
    v.insert(QStringLiteral("med.Syndicate"), med.doctor.syndicate);
    v.insert(QStringLiteral("doc.PrintDate"), format::ymd(Clock::now()));
    if (!patient) return;
    const MedPatient& p = *patient;
    v.insert(QStringLiteral("pt.Name"), p.Name);
    v.insert(QStringLiteral("pt.NameEn"), p.NameEn);
    // File numbers start at 1; anything lower prints blank.
    v.insert(QStringLiteral("pt.FileNo"), p.FileNo >= 1 ? QString::number(p.FileNo) : QString());
    v.insert(QStringLiteral("pt.Age"), p.ageText());
    v.insert(QStringLiteral("pt.Gender"), documents::genderText(p.Gender));
    v.insert(QStringLiteral("pt.BirthDate"), p.BirthDate ? format::ymd(*p.BirthDate) : QString());
    v.insert(QStringLiteral("pt.Phone"), p.Phone);
    v.insert(QStringLiteral("pt.Idents"), p.identsText());
    v.insert(QStringLiteral("pt.City"), p.City);
    // An empty or unknown region code ends in a null region and prints blank; otherwise the name
    // follows the interface language, Arabic for "ar" and English for any other.
    const MedRegion* region = p.Region.isEmpty() ? nullptr : MedRegions::find(p.Region);
    v.insert(QStringLiteral("pt.Region"), !region                            ? QString()
                                          : L::lang() == QLatin1String("ar") ? region->arName
                                                                             : region->enName);
    v.insert(QStringLiteral("pt.Address"), p.Address);
    v.insert(QStringLiteral("pt.BloodType"), p.BloodType);
    v.insert(QStringLiteral("pt.Allergies"), safetyTexts(p, 1));
    v.insert(QStringLiteral("pt.Chronic"), safetyTexts(p, 2));
    v.insert(QStringLiteral("pt.Meds"), safetyTexts(p, 3));
}

// Adds the visit's own values over those of commonValues(). The order matters: "med.Doctor" is
// both replaced and read back here, so running this first would let the session's doctor overwrite
// the visit's.
void visitValues(PrintValues& v, const MedVisit& visit) {
    v.insert(QStringLiteral("visit.Date"), format::ymd(visit.VisitDate));
    // The name written on the visit wins; the session's doctor stands in when it is empty.
    const QString doctorName =
        visit.DoctorName.isEmpty() ? AppSession::med().doctor.fullName : visit.DoctorName;
    v.insert(QStringLiteral("visit.Doctor"), doctorName);
    // A visit tied to a doctor's user prints that doctor's name, specialty and licence instead of
    // those of the session, so a colleague can reprint it under the right name.
    if (!visit.DoctorUser.isEmpty()) {
        const documents::VisitDoctor d = documents::visitDoctor(visit);
        v.insert(QStringLiteral("med.Doctor"), d.name);
        v.insert(QStringLiteral("med.Specialty"), d.specialty);
        v.insert(QStringLiteral("med.License"), d.license);
    }
    // Last resort when neither the session nor the visit's doctor gave a name.
    if (v.value(QStringLiteral("med.Doctor")).isEmpty()) v.insert(QStringLiteral("med.Doctor"), doctorName);
    v.insert(QStringLiteral("visit.Complaint"), visit.Complaint);
    v.insert(QStringLiteral("visit.History"), visit.History);
    v.insert(QStringLiteral("visit.Exam"), visit.Exam);
    v.insert(QStringLiteral("visit.Plan"), visit.Plan);
    v.insert(QStringLiteral("visit.Notes"), visit.Notes);
    // Null when the visit has no main diagnosis; the text is then empty. With a code, the code
    // comes first and a space parts it from the text; without one the text stands alone, with no
    // leading space.
    const MedDx* main = documents::mainDx(visit);
    v.insert(QStringLiteral("visit.Dx"), !main                  ? QString()
                                         : main->Code.isEmpty() ? main->Text
                                                                : main->Code + QLatin1Char(' ') + main->Text);
    v.insert(QStringLiteral("visit.DxAll"), visit.dxText());
    v.insert(QStringLiteral("visit.FollowUp"), visit.FollowUp ? format::ymd(*visit.FollowUp) : QString());
    // Printed only when both readings exist: 120 and 80 give "120/80", while a lone 120 gives an
    // empty text instead of a half pair.
    v.insert(QStringLiteral("visit.Bp"),
             visit.BpSys && visit.BpDia
                 ? QString::number(*visit.BpSys) + QLatin1Char('/') + QString::number(*visit.BpDia)
                 : QString());
    v.insert(QStringLiteral("visit.Pulse"), valueNum(valueWide(visit.Pulse)));
    v.insert(QStringLiteral("visit.Temp"), valueNum(visit.TempC, QStringLiteral("0.0")));
    v.insert(QStringLiteral("visit.SpO2"), valueNum(valueWide(visit.SpO2)));
    v.insert(QStringLiteral("visit.Weight"), valueNum(visit.WeightKg, QStringLiteral("0.#")));
    v.insert(QStringLiteral("visit.Height"), valueNum(visit.HeightCm, QStringLiteral("0.#")));
    std::optional<double> bmi;
    // Height is in centimetres and is turned into metres before squaring: 70 kg at 175 cm is 70 /
    // (1.75 * 1.75), about 22.86. The check for a height above 0 keeps the division from running
    // on zero; without both measures the value stays empty.
    if (visit.WeightKg && visit.HeightCm && *visit.HeightCm > 0)
        bmi = *visit.WeightKg / ((*visit.HeightCm / 100) * (*visit.HeightCm / 100));
    v.insert(QStringLiteral("visit.Bmi"), valueNum(bmi, QStringLiteral("0.0")));
}

}  // namespace

// Builds the prescription: shared values, visit values, then the "rx." keys and one row for each
// medicine. A visit without a prescription still gives a full set of keys, with empty code, QR and
// notes, no rows and a count of "0".
std::pair<PrintValues, PrintRows> MedPrint::rxValues(const MedPatient& patient, const MedVisit& visit) {
    PrintValues v;
    commonValues(v, &patient);
    visitValues(v, visit);
    v.insert(QStringLiteral("doc.Title"), L::t(QStringLiteral("med.rxTitle")));
    const QString code = visit.Rx ? visit.Rx->VerifyCode : QString();
    v.insert(QStringLiteral("rx.Code"), code);
    // The empty code is tested here because the prefix alone is not an empty text: qrDataUrl()
    // would draw a valid QR code of just "TMRX-". A code "A1" is encoded as "TMRX-A1".
    v.insert(QStringLiteral("rx.Qr"), code.isEmpty() ? QString() : qrDataUrl(QStringLiteral("TMRX-") + code));
    v.insert(QStringLiteral("rx.Notes"), visit.Rx ? visit.Rx->Notes : QString());
    PrintRows rows;
    if (visit.Rx)
        for (const auto& line : visit.Rx->Lines) {
            // The number is taken before the row is appended, so the first line is 1. Form, dose,
            // frequency and duration are put into the interface language; drug, strength and
            // instructions print as they were written.
            rows.append({{QStringLiteral("line.No"), QString::number(rows.size() + 1)},
                         {QStringLiteral("line.Drug"), line.Drug},
                         {QStringLiteral("line.Strength"), line.Strength},
                         {QStringLiteral("line.Form"), rx_phrases::in(L::lang(), line.Form)},
                         {QStringLiteral("line.Dose"), rx_phrases::in(L::lang(), line.Dose)},
                         {QStringLiteral("line.Frequency"), rx_phrases::in(L::lang(), line.Frequency)},
                         {QStringLiteral("line.Duration"), rx_phrases::in(L::lang(), line.Duration)},
                         {QStringLiteral("line.Instructions"), line.Instructions},
                         {QStringLiteral("line.Sig"), documents::rxSig(line)}});
        }
    // Must follow the loop, since it counts the finished rows.
    v.insert(QStringLiteral("rx.Count"), QString::number(rows.size()));
    return {v, rows};
}

// Reads the amounts and texts from the bill's JSON and formats them here. The labels are passed in
// because the seller, the currency name and the amount in words fall back on them or are built
// from them before any merge().
std::pair<PrintValues, PrintRows> MedPrint::invoiceValues(const Js& bill, const MedPatient* patient,
                                                          const PrintValues& labels) {
    PrintValues v;
    commonValues(v, patient);
    // Without a patient record the bill's own name and file number are used, and the other "pt."
    // keys stay absent.
    if (!patient) {
        v.insert(QStringLiteral("pt.Name"), bill.s(QStringLiteral("patient")));
        v.insert(QStringLiteral("pt.FileNo"), bill.s(QStringLiteral("fileNo")));
    }
    const QList<Js> lines = bill.list(QStringLiteral("lines"));
    // One sign of tax is enough for the tax invoice title: a tax amount, a seller's VAT number or
    // a line with a rate above 0. A bill with zero tax but a VAT number is therefore titled as a
    // tax invoice.
    bool tax = bill.d(QStringLiteral("tax")) > 0 || !bill.s(QStringLiteral("sellerVat")).isEmpty();
    for (const Js& line : lines)
        if (line.d(QStringLiteral("rate")) > 0) tax = true;
    const QString title = L::t(tax ? QStringLiteral("med.invTaxTitle") : QStringLiteral("med.invTitle"));
    v.insert(QStringLiteral("inv.Title"), title);
    v.insert(QStringLiteral("doc.Title"), title);
    const QString vatNo = bill.s(QStringLiteral("vatInvNum"));
    // The VAT invoice number takes the place of the ordinary one when there is one; "inv.Ref"
    // keeps the ordinary number in both cases.
    v.insert(QStringLiteral("inv.No"), vatNo.isEmpty() ? bill.s(QStringLiteral("invNo")) : vatNo);
    v.insert(QStringLiteral("inv.Ref"), bill.s(QStringLiteral("invNo")));
    v.insert(QStringLiteral("inv.Date"), bill.s(QStringLiteral("date")));
    v.insert(QStringLiteral("inv.Time"), bill.s(QStringLiteral("time")));
    v.insert(QStringLiteral("inv.Qr"), qrDataUrl(bill.s(QStringLiteral("qr"))));
    v.insert(QStringLiteral("inv.Currency"), bill.s(QStringLiteral("currency")));
    QString seller = bill.s(QStringLiteral("sellerName"));
    // The seller comes from the bill, then from the label, then from the clinic. A label of blanks
    // only counts as missing, though a usable one is taken untrimmed.
    if (seller.isEmpty())
        seller = labels.value(QStringLiteral("seller.Name")).trimmed().isEmpty()
                     ? AppSession::med().clinic.name
                     : labels.value(QStringLiteral("seller.Name"));
    v.insert(QStringLiteral("seller.Name"), seller);
    // Left out when the bill has none, so that a label with the same key stays visible.
    if (!bill.s(QStringLiteral("sellerVat")).isEmpty())
        v.insert(QStringLiteral("seller.Vat"), bill.s(QStringLiteral("sellerVat")));
    const auto money = [](double amount) { return netFormatDouble(QStringLiteral("0.00"), amount); };
    v.insert(QStringLiteral("totals.Subtotal"), money(bill.d(QStringLiteral("subtotal"))));
    v.insert(QStringLiteral("totals.Tax"), money(bill.d(QStringLiteral("tax"))));
    v.insert(QStringLiteral("totals.Total"), money(bill.d(QStringLiteral("total"))));
    v.insert(QStringLiteral("totals.Paid"), money(bill.d(QStringLiteral("paid"))));
    // A bill without "patientPart" makes the patient owe the whole total. A part of 0 that is
    // present is kept and does not turn into the total.
    const double patientPart = bill.has(QStringLiteral("patientPart")) ? bill.d(QStringLiteral("patientPart"))
                                                                       : bill.d(QStringLiteral("total"));
    // Rounded before it is compared, so that a remainder such as 0.001 does not count as money
    // owed. A part of 20 with 15 paid leaves 5.00; with 25 paid the difference is -5 and prints as
    // "0.00".
    const double due = netRound(2, patientPart - bill.d(QStringLiteral("paid")));
    v.insert(QStringLiteral("totals.Due"), due > 0 ? money(due) : QStringLiteral("0.00"));
    // The insurer's and patient's shares exist as keys only on a bill that names a company; other
    // bills leave them out.
    if (!bill.s(QStringLiteral("company")).isEmpty()) {
        v.insert(QStringLiteral("totals.Insurer"), money(bill.d(QStringLiteral("ins"))));
        v.insert(QStringLiteral("totals.Patient"), money(patientPart));
        v.insert(QStringLiteral("ins.Company"), bill.s(QStringLiteral("company")));
        v.insert(QStringLiteral("ins.MemberNo"), bill.s(QStringLiteral("memberNo")));
        v.insert(QStringLiteral("ins.Plan"), bill.s(QStringLiteral("plan")));
        v.insert(QStringLiteral("ins.Approval"), bill.s(QStringLiteral("approvalNo")));
        v.insert(QStringLiteral("ins.Share"), bill.s(QStringLiteral("shareText")));
    }
    const QString currencyName = labels.value(QStringLiteral("curr.Name")).isEmpty()
                                     ? bill.s(QStringLiteral("currency"))
                                     : labels.value(QStringLiteral("curr.Name"));
    bool parsed = false;
    // An absent label reads as "2". Text that is no whole number, an empty label and values below
    // 1 also end at 2, while " 3 " gives 3.
    int subDecimals =
        labels.value(QStringLiteral("curr.SubCnt"), QStringLiteral("2")).trimmed().toInt(&parsed);
    if (!parsed || subDecimals < 1) subDecimals = 2;
    // The words spell out the bill's total, not the patient's part or the amount still due.
    v.insert(QStringLiteral("totals.TotalText"),
             Tafqit::amount(currencyName, labels.value(QStringLiteral("curr.Sub")), subDecimals,
                            L::lang() == QLatin1String("ar"), bill.d(QStringLiteral("total"))));
    PrintRows rows;
    for (const Js& line : lines)
        rows.append({{QStringLiteral("line.No"), QString::number(rows.size() + 1)},
                     {QStringLiteral("line.Text"), line.s(QStringLiteral("text"))},
                     {QStringLiteral("line.Qty"),
                      netFormatDouble(QStringLiteral("0.##"), line.d(QStringLiteral("qty")))},
                     {QStringLiteral("line.Unit"), money(line.d(QStringLiteral("unit")))},
                     {QStringLiteral("line.Rate"),
                      netFormatDouble(QStringLiteral("0.##"), line.d(QStringLiteral("rate")))},
                     {QStringLiteral("line.Tax"), money(line.d(QStringLiteral("tax")))},
                     {QStringLiteral("line.Net"), money(line.d(QStringLiteral("net")))}});
    return {v, rows};
}

// Shares the patient and visit values with the prescription, but its rows are the visit's
// diagnoses, numbered from 1 in their stored order. A visit without diagnoses gives no rows.
std::pair<PrintValues, PrintRows> MedPrint::reportValues(const MedPatient& patient, const MedVisit& visit) {
    PrintValues v;
    commonValues(v, &patient);
    visitValues(v, visit);
    v.insert(QStringLiteral("doc.Title"), L::t(QStringLiteral("med.reportTitle")));
    PrintRows rows;
    for (const auto& d : visit.Dx)
        rows.append({{QStringLiteral("line.No"), QString::number(rows.size() + 1)},
                     {QStringLiteral("line.Code"), d.Code},
                     {QStringLiteral("line.Text"), d.Text}});
    return {v, rows};
}
