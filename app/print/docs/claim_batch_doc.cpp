// The claim batch statement sent to an insurance company with its bills.
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/list_parts.h"

namespace documents {

namespace {

// Appended after the shared list style, so where selectors weigh the same these rules win. The
// totals bar and the closing block are told in both the newer and the older property not to split
// across two pages. In each of them one flexible part takes the free width and pushes the rest to
// the end of the line.
const char* const claimBatchExtra =
    "h1.cb{text-align:start}"
    ".facts{display:flex;flex-wrap:wrap;gap:3mm 9mm;font-size:10pt}"
    "thead th{font-size:8.5pt;white-space:nowrap}"
    ".sums{display:flex;border:0.3mm solid #0d6b5e;margin-top:3mm;font-size:10.5pt;break-inside:avoid;"
    "page-break-inside:avoid}"
    ".sums>div{padding:1.6mm 3mm}.sums .free{flex:1 1 auto}.sums .shade{background:#e2f2ef;font-weight:700}"
    ".close{display:flex;gap:8mm;align-items:flex-end;margin-top:10mm;break-inside:avoid;page-break-inside:"
    "avoid}"
    ".close .note{flex:1 1 auto;color:#4b5e59;font-size:9pt}"
    ".close .signl{width:60mm;text-align:center}.close .signl .blank{height:14mm;border-bottom:0.3mm solid "
    "#13231f}"
    ".close .stamp{width:26mm;height:26mm;border:0.35mm dashed #8fa29d;border-radius:50%;display:flex;"
    "align-items:center;justify-content:center;text-align:center;color:#4b5e59;font-size:9pt}";

}  // namespace

// Reads the "claim" object for the heading and the "lines" list for the table, and adds up the
// totals from those lines instead of taking them from the batch. A batch without lines still gives
// a full statement, with an empty table and zero sums.
QString claimBatchHtml(const Js& batch, const QString& company) {
    const Js claim = batch.o(QStringLiteral("claim"));
    const QList<Js> lines = batch.list(QStringLiteral("lines"));
    const QString sentAt = claim.s(QStringLiteral("sentAt"));
    // The first ten characters of an ISO time are its date, so a sent batch keeps its sending date
    // when printed again. A missing or shorter value falls back to the current day.
    const QString date = sentAt.size() >= 10 ? sentAt.left(10) : format::ymd(Clock::now());
    // Taken once and printed in three places: the facts line, the totals bar and the note on
    // attached bills.
    const qsizetype count = lines.size();

    QString out = frameOpen(
        L::lang(), dirAttr(),
        listStyle(QStringLiteral("size:A4 landscape;margin:10mm 11mm"), QStringLiteral("9.5pt"), false) +
            QString::fromUtf8(claimBatchExtra),
        hasLetterhead());
    out += listHead(date);
    out += QStringLiteral("<h1 class=\"cb\">") +
           enc(L::f(QStringLiteral("clm.batchTitle"), {claim.i(QStringLiteral("no"))})) +
           QStringLiteral("</h1><div class=\"facts\"><span>") + lbl(QStringLiteral("ins.to")) +
           QStringLiteral(": <b>") + enc(company) + QStringLiteral("</b></span><span>") +
           lbl(QStringLiteral("clm.period")) + QStringLiteral(": ") + ltr(claim.s(QStringLiteral("from"))) +
           QStringLiteral(" \u2014 ") + ltr(claim.s(QStringLiteral("to"))) + QStringLiteral("</span><span>") +
           enc(L::f(QStringLiteral("clm.bills"), {count})) + QStringLiteral("</span></div>");

    out += QStringLiteral("<table><thead><tr><th>#</th>");
    // Together with the number column and the three amounts below, these make ten columns. Their
    // order must match the cells written for each line, since nothing else ties a heading to its
    // value.
    for (const char* key :
         {"consent.date", "med.rxPatient", "due.fileNo", "ins.cardNo", "ins.approval", "ins.services"})
        out += QStringLiteral("<th>") + lbl(QString::fromLatin1(key)) + QStringLiteral("</th>");
    // Kept in a separate loop because the amount headings carry the `amt` class, as their cells
    // do.
    for (const char* key : {"med.invTotal", "ins.patShare", "ins.claimed"})
        out += QStringLiteral("<th class=\"amt\">") + lbl(QString::fromLatin1(key)) + QStringLiteral("</th>");
    out += QStringLiteral("</tr></thead><tbody>");
    // The sums collect the amounts as read; formatting is applied separately to each row and to
    // the final totals, so formatted text is not added up.
    double gross = 0, shares = 0, claimed = 0;
    int position = 0;
    for (const Js& line : lines) {
        const double g = line.d(QStringLiteral("gross"));
        const double p = line.d(QStringLiteral("patientShare"));
        // Read from the line and not worked out as gross less the patient's share, so the three
        // totals agree only as far as the lines do.
        const double c = line.d(QStringLiteral("claimed"));
        gross += g;
        shares += p;
        claimed += c;
        // The number arrives as a real. One that has no whole-number form becomes 0, and the cell
        // below stays empty for 0 or less.
        const long long fileNo = whole_number::ofReal(line.d(QStringLiteral("fileNo"))).value_or(0);
        const QString approval = line.s(QStringLiteral("approval"));
        // A missing approval prints as a dash, which sets it apart from the blank cell of a
        // missing file number.
        out += QStringLiteral("<tr><td class=\"n\">") + QString::number(++position) +
               QStringLiteral("</td><td class=\"n\">") + ltr(line.s(QStringLiteral("at"))) +
               QStringLiteral("</td><td>") + enc(line.s(QStringLiteral("patient"))) +
               QStringLiteral("</td><td class=\"n\">") +
               (fileNo > 0 ? ltr(QString::number(fileNo)) : QString()) +
               QStringLiteral("</td><td class=\"n\">") + ltr(line.s(QStringLiteral("memberNo"))) +
               QStringLiteral("</td><td class=\"n\">") +
               (approval.isEmpty() ? QStringLiteral("\u2014") : ltr(approval)) + QStringLiteral("</td><td>") +
               enc(line.s(QStringLiteral("services"))) + QStringLiteral("</td><td class=\"amt n\">") +
               ltr(format::n0(g)) + QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(p)) +
               QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(c)) +
               QStringLiteral("</td></tr>");
    }
    out += QStringLiteral("</tbody></table>");
    // The label and bill count take the free width, so the three sums line up at the end of the
    // bar, with the claimed amount shaded as the figure to be paid attention to.
    out += QStringLiteral("<div class=\"sums\"><div class=\"free\"><b>") + lbl(QStringLiteral("clm.total")) +
           QStringLiteral("</b> \u00B7 ") + enc(L::f(QStringLiteral("clm.bills"), {count})) +
           QStringLiteral("</div><div>") + lbl(QStringLiteral("med.invTotal")) + QStringLiteral(" <b>") +
           ltr(format::n0(gross)) + QStringLiteral("</b></div><div>") + lbl(QStringLiteral("clm.patients")) +
           QStringLiteral(" <b>") + ltr(format::n0(shares)) +
           QStringLiteral("</b></div><div class=\"shade\">") + lbl(QStringLiteral("ins.claimed")) +
           QStringLiteral(" ") + ltr(format::n0(claimed)) + QStringLiteral("</div></div>");
    // Closes the statement with the note on attachments, an empty space above the signer's label,
    // and a dashed circle that marks where the stamp goes.
    out += QStringLiteral("<div class=\"close\"><div class=\"note\">") +
           enc(L::f(QStringLiteral("clm.attached"), {count})) + QStringLiteral("<br>") +
           lbl(QStringLiteral("clm.noMedical")) +
           QStringLiteral("</div><div class=\"signl\"><div class=\"blank\"></div>") +
           lbl(QStringLiteral("clm.signer")) + QStringLiteral("</div><div class=\"stamp\">") +
           lbl(QStringLiteral("ins.stamp")) + QStringLiteral("</div></div>");
    return out + frameClose();
}

}  // namespace documents
