// The day cash box: the receipts of one day with a per-collector summary.
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/list_parts.h"

namespace documents {

// Lays out figures the caller has already worked out: dayTotal and the collectors' sums are
// printed as passed, not added up from the receipts, so they must come from the same set.
// wholeClinic only chooses the subtitle and filters nothing.
QString cashBoxHtml(bool wholeClinic, const QString& day, const QList<CashReceipt>& receipts,
                    const QList<CashCollector>& collectors, double dayTotal) {
    QString out = frameOpen(
        L::lang(), dirAttr(),
        listStyle(QStringLiteral("size:A4;margin:12mm 11mm"), QStringLiteral("10pt"), true) +
            QStringLiteral(".sum{width:60%;margin:4mm auto 0}.sum td{border-bottom:0.2mm solid #dfe7e8}"),
        hasLetterhead());
    // The head carries the moment of printing, while the title below carries the day being
    // reported; the two differ when an earlier day is printed.
    out += listHead(format::ymdHm(Clock::now()));
    out += QStringLiteral("<h1 class=\"center\">") + lbl(QStringLiteral("cash.title")) +
           QStringLiteral(" \u00B7 ") + ltr(day) + QStringLiteral("</h1><div class=\"center muted\">") +
           lbl(wholeClinic ? QStringLiteral("cash.totalAll") : QStringLiteral("cash.totalMine")) +
           QStringLiteral("</div>");
    // With a single collector the summary would only repeat the day's total, so it needs at least
    // two.
    if (collectors.size() >= 2) {
        out += QStringLiteral("<table class=\"sum\"><tbody>");
        for (const auto& c : collectors)
            out += QStringLiteral("<tr><td>") + enc(c.name) + QStringLiteral("</td><td class=\"n\">") +
                   enc(L::f(QStringLiteral("cash.count"), {c.count})) +
                   QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(c.total)) +
                   QStringLiteral("</td></tr>");
        out += QStringLiteral("</tbody></table>");
    }
    out += QStringLiteral("<table><thead><tr><th>#</th><th>") + lbl(QStringLiteral("cash.time")) +
           QStringLiteral("</th><th>") + lbl(QStringLiteral("med.rxPatient")) + QStringLiteral("</th><th>") +
           lbl(QStringLiteral("due.fileNo")) + QStringLiteral("</th><th>") +
           lbl(QStringLiteral("cash.receiptHead")) + QStringLiteral("</th><th>") +
           lbl(QStringLiteral("cash.user")) + QStringLiteral("</th><th class=\"amt\">") +
           lbl(QStringLiteral("due.amount")) + QStringLiteral("</th></tr></thead><tbody>");
    // Numbers the rows from 1 in the order received; the list is not sorted here.
    int position = 0;
    for (const auto& r : receipts) {
        // Gaps are shown in two ways: a missing patient name prints as a dash, while a missing
        // time or file number leaves the cell empty. The file number is tested before its "#" is
        // added, or the sign would stand alone.
        out += QStringLiteral("<tr><td class=\"n\">") + QString::number(++position) +
               QStringLiteral("</td><td class=\"n\">") + (r.at ? ltr(format::hm(*r.at)) : QString()) +
               QStringLiteral("</td><td>") +
               (r.patient.isEmpty() ? QStringLiteral("\u2014") : enc(r.patient)) +
               QStringLiteral("</td><td class=\"n\">") +
               (r.fileNo.isEmpty() ? QString() : ltr(QStringLiteral("#") + r.fileNo)) +
               QStringLiteral("</td><td class=\"n\">") + ltr(QString::number(r.receipt)) +
               QStringLiteral("</td><td>") + enc(r.collector) + QStringLiteral("</td><td class=\"amt n\">") +
               ltr(format::n0(r.amount)) + QStringLiteral("</td></tr>");
    }
    // The count spans the six columns before the amount, so the total lands under the amounts.
    // Adding or removing a column means changing the colspan, the header and the row cells
    // together. Without receipts the table keeps its head and this footer, with a count of 0.
    out += QStringLiteral("</tbody><tfoot><tr><td colspan=\"6\">") +
           enc(L::f(QStringLiteral("cash.count"), {receipts.size()})) +
           QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(dayTotal)) +
           QStringLiteral("</td></tr></tfoot></table>");
    return out + frameClose();
}

}  // namespace documents
