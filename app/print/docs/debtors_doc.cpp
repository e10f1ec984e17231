// The debtors list: the patients who still owe money, as the dues screen shows them.
#include <cmath>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/med_debtor.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/list_parts.h"

namespace documents {

// Prints the given rows as one table in the order they arrive; nothing is sorted or filtered here,
// and the two flags only choose the words under the heading. A first pass over the rows adds up
// the debt and a second writes the lines. The foot then shows the count of rows and that sum.
QString debtorsHtml(const QList<MedDebtor>& rows, bool filtered, bool oldestFirst) {
    long long cents = 0;
    // Each amount is rounded to whole cents before it is added, so the sum is exact and gathers no
    // binary fraction errors: 0.1 and 0.2 become 10 and 20, add to 30 and give 0.3.
    for (const auto& r : rows) cents += static_cast<long long>(std::llround(r.amount * 100));
    const double totalOwed = static_cast<double>(cents) / 100;

    QString out =
        frameOpen(L::lang(), dirAttr(),
                  listStyle(QStringLiteral("size:A4;margin:12mm 11mm"), QStringLiteral("10pt"), true) +
                      QStringLiteral("@media screen and (max-width:520px){body{margin:4mm;font-size:9pt}}"),
                  hasLetterhead());
    out += listHead(format::ymdHm(Clock::now()));
    out += QStringLiteral("<h1 class=\"center\">") + lbl(QStringLiteral("due.title")) +
           QStringLiteral("</h1><div class=\"center muted\">") +
           lbl(oldestFirst ? QStringLiteral("due.sortOldest") : QStringLiteral("due.sortAmount"));
    if (filtered) out += QStringLiteral(" \u00B7 ") + lbl(QStringLiteral("due.filtered"));
    out += QStringLiteral("</div><table><thead><tr><th>#</th>");
    // With "#" before these five and the amount after them the table has seven columns, which the
    // row cells and the foot must match.
    for (const char* key : {"med.rxPatient", "due.fileNo", "med.phone", "due.unpaidHead", "due.oldestHead"})
        out += QStringLiteral("<th>") + lbl(QString::fromLatin1(key)) + QStringLiteral("</th>");
    out += QStringLiteral("<th class=\"amt\">") + lbl(QStringLiteral("due.amount")) +
           QStringLiteral("</th></tr></thead><tbody>");
    int position = 0;
    for (const auto& r : rows) {
        // A row without a readable date sorts last through a far-future stand-in; printed, that stand-in
        // would read as a real date, so the cell says "none" instead.
        const std::optional<QDateTime> oldest = format::parseIso(r.oldestText);
        // A missing name shows a dash, while a file number below 1 leaves its cell empty.
        out += QStringLiteral("<tr><td class=\"n\">") + QString::number(++position) +
               QStringLiteral("</td><td>") + (r.name.isEmpty() ? QStringLiteral("\u2014") : enc(r.name)) +
               QStringLiteral("</td><td class=\"n\">") +
               (r.fileNo >= 1 ? ltr(QStringLiteral("#") + QString::number(r.fileNo)) : QString()) +
               QStringLiteral("</td><td class=\"n\">") + ltr(r.phone) +
               QStringLiteral("</td><td class=\"n\">") + ltr(QString::number(r.count)) +
               QStringLiteral("</td><td class=\"n\">") +
               (oldest ? ltr(format::ymd(*oldest)) : QStringLiteral("\u2014")) +
               QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(r.amount)) +
               QStringLiteral("</td></tr>");
    }
    // The count spans the first six columns, so the total lands under the amounts. A column added
    // above needs this span widened too.
    out += QStringLiteral("</tbody><tfoot><tr><td colspan=\"6\">") +
           enc(L::n(QStringLiteral("due.printTotal"), rows.size())) +
           QStringLiteral("</td><td class=\"amt n\">") + ltr(format::n0(totalOwed)) +
           QStringLiteral("</td></tr></tfoot></table>");
    return out + frameClose();
}

}  // namespace documents
