// The insurance claim form of a visit: the insured, the visit, the services and the signatures.
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/visit_doctor.h"
#include "print/format/net_number_format.h"

namespace documents {

namespace {

// Builds the printed claim as one HTML string, appended section by section from head to footer, so
// the order of the statements is the order on the sheet. Money and insurer details come from the
// bill, identity from the patient, diagnoses, date and cover from the visit. Values are encoded
// before they join the markup, and the two small helpers settle how blank cells look. The page box
// is opened first and closed with the footer. Its minimum height of 273mm is A4's 297mm less the
// 12mm body padding above and below, which lets the signatures' automatic top margin push them to
// the foot.
const char* const claimFormStyle =
    "@page{size:A4;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
    "padding:12mm 14mm;font-size:10.5pt}"
    ".page{min-height:273mm;display:flex;flex-direction:column}"
    ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.6mm solid "
    "#0d6b5e;padding-bottom:3mm}"
    ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
    ".muted{color:#4b5e59;font-size:9pt}"
    "h1{font-size:15pt;margin:6mm 0 "
    "1mm;display:flex;justify-content:space-between;align-items:baseline;gap:4mm}"
    "h1 small{font-size:10pt;font-weight:400;color:#4b5e59}"
    "h2{font-size:11pt;color:#0a5f56;margin:5mm 0 1.5mm}"
    ".tbl{display:grid;grid-template-columns:1fr 1fr;border:0.25mm solid "
    "#dfe7e8;border-radius:2mm;overflow:hidden}"
    ".kv{display:flex;gap:3mm;padding:1.8mm 3mm;border-top:0.25mm solid #dfe7e8}"
    ".kv:nth-child(-n+2){border-top:0}.kv:nth-child(2n){border-inline-start:0.25mm solid #dfe7e8}"
    ".kv.wide{grid-column:1/-1;border-inline-start:0}"
    ".kv .k{font-weight:600;color:#4b5e59;min-width:26mm}"
    "table{width:100%;border-collapse:collapse;border:0.25mm solid #dfe7e8}"
    "th{background:#f1f5f4;font-weight:600;font-size:9.5pt;padding:1.6mm 2mm;text-align:center}"
    "td{border-top:0.2mm solid #dfe7e8;padding:1.6mm 2mm;text-align:center;white-space:nowrap}"
    "td.t{text-align:start;white-space:normal}"
    ".tot{margin-top:2.5mm;margin-inline-start:auto;width:90mm}"
    ".tot>div{display:flex;justify-content:space-between;gap:3mm;padding:0.8mm 0}"
    ".tot .big{font-weight:700;font-size:12pt;border-top:0.4mm solid #13231f;padding-top:1.4mm}"
    ".num{unicode-bidi:isolate;direction:ltr}"
    ".decl{margin-top:6mm}"
    ".sigs{margin-top:auto;padding-top:10mm;display:grid;grid-template-columns:1fr 1fr "
    "32mm;gap:10mm;align-items:end}"
    ".sig .area{height:24mm;border-bottom:0.35mm solid "
    "#8fa29d;display:flex;align-items:flex-end;justify-content:center}"
    ".sig .area img{max-height:22mm;max-width:100%;object-fit:contain}"
    ".sig .nm{font-weight:700;font-size:10pt;margin-top:2mm}.sig .sub{font-size:9pt;color:#4b5e59}"
    ".stamp{width:30mm;height:30mm;border-radius:50%;border:0.35mm dashed "
    "#8fa29d;display:flex;align-items:center;"
    "justify-content:center;text-align:center;color:#4b5e59;font-size:9pt}"
    ".foot{margin-top:8mm;padding-top:2.5mm;border-top:0.25mm solid "
    "#dfe7e8;display:flex;justify-content:space-between;"
    "gap:4mm;font-size:8.5pt;color:#4b5e59}"
    "@media screen and (max-width:520px){body{padding:4mm;font-size:9pt}.tbl{grid-template-columns:1fr}"
    ".kv:nth-child(2n){border-inline-start:0}.kv:nth-child(2){border-top:0.25mm solid "
    "#dfe7e8}.tot{width:auto}}";

// The key is looked up and encoded here, but the value goes in as it stands, so callers must pass
// finished HTML. An empty value prints a dash, which keeps the two-column grid filled. With `wide`
// the pair spans both columns.
QString claimFormPair(const QString& key, const QString& valueHtml, bool wide = false) {
    return QStringLiteral("<div class=\"kv") + (wide ? QStringLiteral(" wide") : QString()) +
           QStringLiteral("\"><span class=\"k\">") + lbl(key) + QStringLiteral("</span><span>") +
           (valueHtml.isEmpty() ? QStringLiteral("\u2014") : valueHtml) + QStringLiteral("</span></div>");
}

// ltr() wraps even an empty text in a span, and claimFormPair would then see a value and print no
// dash. Optional numbers from the bill therefore pass through here, where empty stays empty.
QString claimFormLtr(const QString& text) {
    return text.isEmpty() ? QString() : ltr(text);
}

}  // namespace

QString claimFormHtml(const Js& bill, const MedPatient& patient, const MedVisit& visit,
                      const QString& signature) {
    const MedEssentials& med = AppSession::med();
    const VisitDoctor doctor = visitDoctor(visit);
    const bool lh = hasLetterhead();
    const QString currency = bill.s(QStringLiteral("currency"));
    // Carries its own leading space and is already encoded, so money() can append it as it is.
    // Without a currency no stray space follows the amount.
    const QString suffix = currency.isEmpty() ? QString() : QStringLiteral(" ") + enc(currency);
    // Number and currency share one isolated left-to-right span, so a right-to-left page can't
    // swap them around.
    const auto money = [&](double v) {
        return QStringLiteral("<span class=\"num\">") + enc(netFormatDouble(QStringLiteral("N2"), v)) +
               suffix + QStringLiteral("</span>");
    };

    // The insured counts as their own holder unless the visit's cover is found and names someone.
    // A cover that is missing and a cover with a blank holder both end with this default.
    QString holder = L::t(QStringLiteral("ins.holderSelf"));
    if (const auto cover = patient.coverById(visit.PayCover); cover && !cover->holder.trimmed().isEmpty())
        holder = format::joinDot({cover->holder, cover->relation});
    // Holds finished HTML pieces, since codes need a left-to-right span of their own. Entries
    // blank in both code and text are dropped, so they leave no empty place between separators;
    // one without a code prints its text alone.
    QStringList dx;
    for (const auto& d : visit.Dx) {
        if (d.Code.trimmed().isEmpty() && d.Text.trimmed().isEmpty()) continue;
        dx.append(d.Code.isEmpty() ? enc(d.Text) : ltr(d.Code) + QStringLiteral(" ") + enc(d.Text));
    }
    // Kept as plain text because it is used twice, in the head line and under the doctor's
    // signature, and is encoded at each use. Encoding it here would escape it twice. Empty means
    // that the doctor has no licence number on record.
    const QString license =
        doctor.license.isEmpty() ? QString() : L::f(QStringLiteral("consent.license"), {doctor.license});
    const QString doctorLine = format::joinDot({doctor.specialty, license});
    const QString date = format::ymd(visit.VisitDate);

    // The same flag adds the letterhead rules to the style and picks the head below. If the two
    // differed, the letterhead would print without its rules.
    QString out = frameOpen(L::lang(), dirAttr(), QString::fromUtf8(claimFormStyle), lh);
    out += QStringLiteral("<div class=\"page\">");
    // The doctor's line is encoded before the call while name and date are handed over as plain
    // text. Without a letterhead a simple head shows the clinic, the doctor and the date.
    if (lh)
        out += lhHead(doctor.user, doctor.name, enc(doctorLine), date);
    else
        out += QStringLiteral("<div class=\"head\"><div><div class=\"doc\">") + enc(med.clinic.name) +
               QStringLiteral("</div><div class=\"muted\">") + enc(doctor.name) +
               QStringLiteral("</div></div><div class=\"muted\">") + ltr(date) +
               QStringLiteral("</div></div>");
    out += QStringLiteral("<h1><span>") + lbl(QStringLiteral("ins.formTitle")) +
           QStringLiteral("</span><small>") + lbl(QStringLiteral("med.invNo")) +
           QStringLiteral(" <span class=\"num\">") + enc(bill.s(QStringLiteral("invNo"))) +
           QStringLiteral("</span></small></h1>");
    out += QStringLiteral("<div>") + lbl(QStringLiteral("ins.to")) + QStringLiteral(": <b>") +
           enc(bill.s(QStringLiteral("company"))) + QStringLiteral("</b></div>");

    const QStringList ageSex = {patient.ageText(), genderText(patient.Gender)};
    // A file number below 1 means none: 0 becomes an empty value and prints a dash, while 12
    // prints as 12. Card number, plan and holder follow the same rule for blanks through
    // claimFormPair.
    out += QStringLiteral("<h2>") + lbl(QStringLiteral("ins.insuredHead")) +
           QStringLiteral("</h2><div class=\"tbl\">") +
           claimFormPair(QStringLiteral("med.name"), enc(patient.Name)) +
           claimFormPair(QStringLiteral("due.fileNo"),
                         patient.FileNo >= 1 ? ltr(QString::number(patient.FileNo)) : QString()) +
           claimFormPair(QStringLiteral("ins.ageSex"), enc(format::joinDot(ageSex))) +
           claimFormPair(QStringLiteral("ins.cardNo"), claimFormLtr(bill.s(QStringLiteral("memberNo")))) +
           claimFormPair(QStringLiteral("ins.planHead"), enc(bill.s(QStringLiteral("plan")))) +
           claimFormPair(QStringLiteral("ins.holder"), enc(holder)) + QStringLiteral("</div>");
    // The diagnoses are HTML already and must not be encoded again. They take a full-width row,
    // joined by the Arabic comma whatever the interface language; an empty list joins to an empty
    // string and so prints a dash.
    out += QStringLiteral("<h2>") + lbl(QStringLiteral("ins.visitHead")) +
           QStringLiteral("</h2><div class=\"tbl\">") +
           claimFormPair(QStringLiteral("consent.date"),
                         ltr(date + QStringLiteral(" \u00B7 ") + format::hm(visit.VisitDate))) +
           claimFormPair(QStringLiteral("ins.approval"), claimFormLtr(bill.s(QStringLiteral("approvalNo")))) +
           claimFormPair(QStringLiteral("ins.dx"), dx.join(QStringLiteral("\u060C ")), true) +
           QStringLiteral("</div>");

    out += QStringLiteral("<h2>") + lbl(QStringLiteral("ins.services")) +
           QStringLiteral("</h2><table><thead><tr><th>#</th>");
    // These four headings follow the literal "#" column. Their order must match the cells written
    // for each line below: text, quantity, unit price, net.
    for (const char* key : {"med.invItem", "med.invQty", "med.invUnit", "med.invLine"})
        out += QStringLiteral("<th>") + lbl(QString::fromLatin1(key)) + QStringLiteral("</th>");
    out += QStringLiteral("</tr></thead><tbody>");
    int position = 0;
    // Lines keep the bill's order and are numbered from 1. The net amount is read from the bill,
    // not worked out as quantity times unit price, so the form repeats the server's figure.
    // Quantities use a format that drops needless decimals, so 2 stays 2 and 1.5 stays 1.5.
    for (const Js& line : bill.list(QStringLiteral("lines")))
        out += QStringLiteral("<tr><td>") + QString::number(++position) +
               QStringLiteral("</td><td class=\"t\">") + enc(line.s(QStringLiteral("text"))) +
               QStringLiteral("</td><td>") +
               ltr(netFormatDouble(QStringLiteral("0.##"), line.d(QStringLiteral("qty")))) +
               QStringLiteral("</td><td>") +
               ltr(netFormatDouble(QStringLiteral("N2"), line.d(QStringLiteral("unit")))) +
               QStringLiteral("</td><td>") +
               ltr(netFormatDouble(QStringLiteral("N2"), line.d(QStringLiteral("net")))) +
               QStringLiteral("</td></tr>");
    out += QStringLiteral("</tbody></table>");

    const double total = bill.d(QStringLiteral("total"));
    // A bill that gives no patient part is shown as paid in full by the patient. The test is for
    // the field and not for its amount, so a stated part of 0 is printed as 0 and not replaced by
    // the total.
    const double patientPart =
        bill.has(QStringLiteral("patientPart")) ? bill.d(QStringLiteral("patientPart")) : total;
    const QString share = bill.s(QStringLiteral("shareText"));
    // The three sums are total, patient part and claimed amount. The claimed one is read from the
    // bill's "ins" field, not derived by subtracting the other two. The share text stands beside
    // its label only when the bill has one.
    out +=
        QStringLiteral("<div class=\"tot\"><div><span>") + lbl(QStringLiteral("med.invTotal")) +
        QStringLiteral("</span>") + money(total) + QStringLiteral("</div><div><span>") +
        lbl(QStringLiteral("ins.patShare")) +
        (share.isEmpty() ? QString()
                         : QStringLiteral(" <span class=\"num\">") + enc(share) + QStringLiteral("</span>")) +
        QStringLiteral("</span>") + money(patientPart) + QStringLiteral("</div><div class=\"big\"><span>") +
        lbl(QStringLiteral("ins.claimed")) + QStringLiteral("</span>") +
        money(bill.d(QStringLiteral("ins"))) + QStringLiteral("</div></div>");
    out += QStringLiteral("<div class=\"decl\">") + lbl(QStringLiteral("ins.declaration")) +
           QStringLiteral("</div>");

    // The picture is embedded only if it passes isPngDataUrl. Any other value, an empty one
    // included, leaves the area blank at its fixed height, so the row keeps its shape.
    const QString picture = isPngDataUrl(signature) ? QStringLiteral("<img alt=\"\" src=\"") +
                                                          enc(signature) + QStringLiteral("\">")
                                                    : QString();
    // The patient's area is left blank on purpose of the layout, with the name below it. The
    // `signature` argument belongs to the second box, above the doctor's name.
    out += QStringLiteral(
               "<div class=\"sigs\"><div class=\"sig\"><div class=\"area\"></div><div class=\"nm\">") +
           lbl(QStringLiteral("ins.patientSign")) + QStringLiteral("</div><div class=\"sub\">") +
           enc(patient.Name) + QStringLiteral("</div></div><div class=\"sig\"><div class=\"area\">") +
           picture + QStringLiteral("</div><div class=\"nm\">") + enc(doctor.name) + QStringLiteral("</div>");
    if (!license.isEmpty())
        out += QStringLiteral("<div class=\"sub\">") + enc(license) + QStringLiteral("</div>");
    // The first closing tag ends the doctor's box, which stayed open for the optional licence
    // line. The stamp circle then fills the third column and the grid is closed.
    out += QStringLiteral("</div><div class=\"stamp\">") + lbl(QStringLiteral("ins.stamp")) +
           QStringLiteral("</div></div>");
    // The last two closing tags end the footer and the page box opened right after the frame.
    out += QStringLiteral("<div class=\"foot\"><span>") + lbl(QStringLiteral("ins.formFoot")) +
           QStringLiteral("</span><span>NUV Clinic</span></div></div>");
    return out + frameClose();
}

}  // namespace documents
