// The invoice: the A5 bill of a visit as the clinic server issued it, with its own seller head.
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/format/net_format.h"
#include "print/format/net_number_format.h"

namespace documents {

namespace {

// The "cu" and "cr" classes mark the unit price and tax rate columns, which a screen up to 520px
// wide hides. A heading and its cells must carry the same class, or the remaining cells would
// slide under the wrong headings.
const char* const invoiceStyle =
    "@page{size:A5;margin:0}"
    "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
    "padding:9mm 10mm;font-size:9.5pt}"
    ".head{display:flex;justify-content:space-between;gap:5mm;border-bottom:0.5mm solid "
    "#0d6b5e;padding-bottom:3mm}"
    ".head .end{text-align:end}"
    ".seller{font-size:13pt;font-weight:700;color:#0d6b5e}"
    ".muted{color:#4b5e59;font-size:8.5pt}"
    ".title{text-align:center;font-size:12pt;font-weight:700;margin:3mm 0 2mm}"
    ".facts{display:flex;flex-wrap:wrap;gap:1mm 5mm}.facts .wide{flex-basis:100%}"
    "table{width:100%;border-collapse:collapse;margin-top:3mm}"
    "th{background:#eef4f2;color:#0d6b5e;font-size:8.5pt;padding:1.3mm 1.5mm;white-space:nowrap}"
    "td{border-bottom:0.2mm solid #dfe7e8;padding:1.3mm 1.5mm;text-align:center;white-space:nowrap}"
    "td.t{text-align:start;white-space:normal}"
    ".tot{width:82mm;margin-inline-start:auto;margin-top:3mm}"
    ".tot .r{display:flex;justify-content:space-between;gap:3mm;padding:0.7mm 0}"
    ".tot .big{font-weight:700;font-size:11pt;border-top:0.4mm solid #13231f;padding-top:1.2mm}"
    ".tot .b{font-weight:700}"
    ".foot{display:flex;justify-content:space-between;align-items:flex-end;margin-top:5mm}"
    ".foot img{width:28mm;height:28mm}"
    "@media screen and (max-width:520px){body{padding:4mm;font-size:8.5pt}td{white-space:normal}"
    ".tot{width:auto}.cu,.cr{display:none}}";

// Puts `html` and `cls` into the cell unchanged, so the caller has to pass text through enc or ltr
// first. An empty `cls` leaves the class attribute out.
QString invoiceCell(const QString& html, const QString& cls = {}) {
    return (cls.isEmpty() ? QStringLiteral("<td>")
                          : QStringLiteral("<td class=\"") + cls + QStringLiteral("\">")) +
           html + QStringLiteral("</td>");
}

}  // namespace

// Assembles the page from top to bottom: seller head, title, patient and insurer facts, line
// table, totals, footer. Amounts are printed as the bill gives them; only the sum still due is
// worked out here. An empty `qrBase64` leaves the picture out.
QString invoiceHtml(const Js& bill, const QString& qrBase64) {
    const QList<Js> lines = bill.list(QStringLiteral("lines"));
    // One flag decides the title, the two tax columns, the subtotal and tax rows and the label of
    // the total, so these parts agree. A tax above zero, a seller tax number or one line with a
    // rate above zero is enough: a bill with zero tax still prints as a tax invoice when
    // `sellerVat` is filled.
    bool tax = bill.d(QStringLiteral("tax")) > 0 || !bill.s(QStringLiteral("sellerVat")).isEmpty();
    for (const Js& line : lines)
        if (line.d(QStringLiteral("rate")) > 0) tax = true;
    const QString currency = bill.s(QStringLiteral("currency"));
    // The amount and its currency are one figure: inside Arabic text they read as written.
    const QString suffix = currency.isEmpty() ? QString() : QStringLiteral(" ") + currency;
    // Used for the totals only; the table cells format their numbers without a currency. The space
    // belongs to `suffix`, so a bill without a currency gets no trailing blank.
    const auto money = [&](double v) { return ltr(netFormatDouble(QStringLiteral("N2"), v) + suffix); };
    // The bill's own seller name wins and the session's clinic name fills in for it. The footer
    // prints the clinic name in either case, so the two can differ on one page.
    const QString sellerName = bill.s(QStringLiteral("sellerName")).isEmpty()
                                   ? AppSession::med().clinic.name
                                   : bill.s(QStringLiteral("sellerName"));
    const QString vatNo = bill.s(QStringLiteral("vatInvNum"));
    const QString invNo = bill.s(QStringLiteral("invNo"));
    const QString company = bill.s(QStringLiteral("company"));

    QString out = frameOpen(L::lang(), dirAttr(), QString::fromUtf8(invoiceStyle), false);
    out += QStringLiteral("<div class=\"head\"><div><div class=\"seller\">") + enc(sellerName) +
           QStringLiteral("</div>");
    if (!bill.s(QStringLiteral("sellerVat")).isEmpty())
        out += QStringLiteral("<div class=\"muted\">") + lbl(QStringLiteral("med.invVat")) +
               QStringLiteral(": ") + ltr(bill.s(QStringLiteral("sellerVat"))) + QStringLiteral("</div>");
    // The head shows `vatInvNum` when there is one and `invNo` otherwise. With "V-7" and "120" the
    // head reads V-7 and the facts below add 120 as a reference; with only "120" the head reads
    // 120 and the reference is left out, so no number appears twice.
    out += QStringLiteral("</div><div class=\"end\"><b>") + lbl(QStringLiteral("med.invNo")) +
           QStringLiteral(":</b> ") + ltr(vatNo.isEmpty() ? invNo : vatNo) +
           QStringLiteral("<div class=\"muted\">") +
           ltr(bill.s(QStringLiteral("date")) + QStringLiteral(" ") + bill.s(QStringLiteral("time"))) +
           QStringLiteral("</div></div></div>");
    out += QStringLiteral("<div class=\"title\">") +
           lbl(tax ? QStringLiteral("med.invTaxTitle") : QStringLiteral("med.invTitle")) +
           QStringLiteral("</div>");

    out += QStringLiteral("<div class=\"facts\"><span><b>") + lbl(QStringLiteral("med.rxPatient")) +
           QStringLiteral(":</b> ") + enc(bill.s(QStringLiteral("patient"))) + QStringLiteral("</span>");
    if (!bill.s(QStringLiteral("fileNo")).isEmpty())
        out += QStringLiteral("<span>") + ltr(QStringLiteral("#") + bill.s(QStringLiteral("fileNo"))) +
               QStringLiteral("</span>");
    if (!vatNo.isEmpty() && !invNo.isEmpty())
        out += QStringLiteral("<span class=\"muted\">") + lbl(QStringLiteral("med.invRef")) +
               QStringLiteral(": ") + ltr(invNo) + QStringLiteral("</span>");
    // A filled company name is what makes this an insured bill. The same test further down adds
    // the two share rows and changes the label of the amount due.
    if (!company.isEmpty()) {
        const QString member = bill.s(QStringLiteral("memberNo"));
        const QString plan = bill.s(QStringLiteral("plan"));
        const QString approval = bill.s(QStringLiteral("approvalNo"));
        // Each part is ready HTML before it is joined, and an absent card, plan or approval is
        // passed as an empty string. The plan is put into its translated text first and the whole
        // is encoded once.
        out += QStringLiteral("<span class=\"wide\"><b>") + lbl(QStringLiteral("ins.title")) +
               QStringLiteral(":</b> ") +
               format::joinDot(
                   {enc(company), member.isEmpty() ? QString() : ltrIn(QStringLiteral("ins.card"), member),
                    plan.isEmpty() ? QString() : enc(L::f(QStringLiteral("ins.plan"), {plan})),
                    approval.isEmpty() ? QString() : ltrIn(QStringLiteral("ins.apprOf"), approval)}) +
               QStringLiteral("</span>");
    }
    out += QStringLiteral("</div>");

    out += QStringLiteral("<table><thead><tr><th>#</th><th>") + lbl(QStringLiteral("med.invItem")) +
           QStringLiteral("</th><th>") + lbl(QStringLiteral("med.invQty")) +
           QStringLiteral("</th><th class=\"cu\">") + lbl(QStringLiteral("med.invUnit")) +
           QStringLiteral("</th>");
    // These two headings and the two cells in the row loop hang on the same flag and must stay in
    // the same place. The table has five columns without tax and seven with it.
    if (tax)
        out += QStringLiteral("<th class=\"cr\">") + lbl(QStringLiteral("med.invRate")) +
               QStringLiteral("</th><th>") + lbl(QStringLiteral("med.invTax")) + QStringLiteral("</th>");
    out += QStringLiteral("<th>") + lbl(QStringLiteral("med.invLine")) +
           QStringLiteral("</th></tr></thead><tbody>");
    int position = 0;
    for (const Js& line : lines) {
        // The increment comes before the conversion, so the first line is numbered 1. The "0.##"
        // pattern drops needless zeros from the quantity: 2 prints as "2" and 1.5 as "1.5", while
        // prices keep two decimals.
        out += QStringLiteral("<tr>") + invoiceCell(QString::number(++position)) +
               invoiceCell(enc(line.s(QStringLiteral("text"))), QStringLiteral("t")) +
               invoiceCell(ltr(netFormatDouble(QStringLiteral("0.##"), line.d(QStringLiteral("qty"))))) +
               invoiceCell(ltr(netFormatDouble(QStringLiteral("N2"), line.d(QStringLiteral("unit")))),
                           QStringLiteral("cu"));
        // The percent sign is joined to the rate inside ltr, so that a rate of 15 stays "15%" in a
        // right-to-left page.
        if (tax)
            out += invoiceCell(ltr(netFormatDouble(QStringLiteral("0.##"), line.d(QStringLiteral("rate"))) +
                                   QStringLiteral("%")),
                               QStringLiteral("cr")) +
                   invoiceCell(ltr(netFormatDouble(QStringLiteral("N2"), line.d(QStringLiteral("tax")))));
        out += invoiceCell(ltr(netFormatDouble(QStringLiteral("N2"), line.d(QStringLiteral("net"))))) +
               QStringLiteral("</tr>");
    }
    out += QStringLiteral("</tbody></table>");

    // `labelHtml` is inserted as it is and must already be encoded, while the amount is a bare
    // number that money formats. A class is added after "r" with a space, so "big" gives the class
    // list "r big".
    const auto row = [&](const QString& labelHtml, double amount, const QString& cls = {}) {
        return QStringLiteral("<div class=\"r") + (cls.isEmpty() ? QString() : QStringLiteral(" ") + cls) +
               QStringLiteral("\"><span>") + labelHtml + QStringLiteral("</span><span>") + money(amount) +
               QStringLiteral("</span></div>");
    };
    const double total = bill.d(QStringLiteral("total"));
    // Presence is tested rather than the value: a patient part of 0 that the bill states stays 0,
    // as when the insurer bears everything, while a bill without the field charges the patient the
    // whole total.
    const double patientPart =
        bill.has(QStringLiteral("patientPart")) ? bill.d(QStringLiteral("patientPart")) : total;
    const double paid = bill.d(QStringLiteral("paid"));
    // Rounding to two decimals removes binary residue: 0.3 less 0.1 comes out just under 0.2 and
    // is brought back to 0.2. The lower bound then turns an overpayment into nothing due: a part
    // of 50 with 60 paid gives -10, printed as 0.
    const double due = std::max(0.0, netRound(2, patientPart - paid));
    out += QStringLiteral("<div class=\"tot\">");
    // `inclusive` changes only the wording of the subtotal label; the amount is the bill's own in
    // both cases.
    if (tax) {
        out += row(lbl(bill.b(QStringLiteral("inclusive")) ? QStringLiteral("med.invSubIncl")
                                                           : QStringLiteral("med.invSub")),
                   bill.d(QStringLiteral("subtotal")));
        out += row(lbl(QStringLiteral("med.invTax")), bill.d(QStringLiteral("tax")));
    }
    out += row(lbl(tax ? QStringLiteral("med.invTotalTax") : QStringLiteral("med.invTotal")), total,
               QStringLiteral("big"));
    // The optional `shareText` stands beside the label, not in the amount. `patientPart` is the
    // figure that the due amount was taken from, so the rows add up on paper.
    if (!company.isEmpty()) {
        out += row(lbl(QStringLiteral("ins.compShare")), bill.d(QStringLiteral("ins")));
        const QString share = bill.s(QStringLiteral("shareText"));
        out += row(lbl(QStringLiteral("ins.patShare")) +
                       (share.isEmpty() ? QString() : QStringLiteral(" ") + ltr(share)),
                   patientPart, QStringLiteral("b"));
    }
    out += row(lbl(QStringLiteral("med.invPaid")), paid);
    out +=
        row(lbl(company.isEmpty() ? QStringLiteral("med.invDue") : QStringLiteral("ins.dueOnPatient")), due);
    out += QStringLiteral("</div><div class=\"foot\"><span class=\"muted\">") +
           enc(AppSession::med().clinic.name) + QStringLiteral("</span>");
    // The string goes into the data address without encoding, so it must be plain base64 of a PNG
    // image.
    if (!qrBase64.isEmpty())
        out +=
            QStringLiteral("<img alt=\"QR\" src=\"data:image/png;base64,") + qrBase64 + QStringLiteral("\">");
    out += QStringLiteral("</div>");
    return out + frameClose();
}

}  // namespace documents
