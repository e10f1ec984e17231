/*
 * Supplies the style rules and the opening head that list documents share. listStyle fills a fixed
 * rule set with the caller's page, font size and weight of amounts; listHead uses the letterhead
 * when the clinic has one and a plain head otherwise. The plain head relies on the "head", "doc"
 * and "muted" rules from listStyle, whereas the letterhead's classes are not among them.
 */
#include "print/docs/list_parts.h"

#include "data/local/app_session.h"
#include "print/docs/doc_frame.h"
#include "print/docs/letterhead_head.h"

namespace documents {

QString listStyle(const QString& page, const QString& fontSize, bool boldAmounts) {
    // `page` and `fontSize` are inserted as they are, so they must be valid CSS, such as
    // "size:A4;margin:12mm" and "9pt".
    return QStringLiteral("@page{") + page +
           QStringLiteral(
               "}"
               "body{font-family:'Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif;color:#13231f;margin:0;"
               "font-size:") +
           fontSize +
           QStringLiteral(
               "}"
               ".head{display:flex;justify-content:space-between;gap:6mm;border-bottom:0.5mm solid #0d6b5e;"
               "padding-bottom:3mm}"
               ".doc{font-size:13pt;font-weight:700;color:#0d6b5e}"
               ".muted{color:#4b5e59;font-size:9pt}"
               ".center{text-align:center}"
               "h1{font-size:14pt;margin:4mm 0 1mm}"
               "table{width:100%;border-collapse:collapse;margin-top:4mm}"
               "thead{display:table-header-group}tr{break-inside:avoid;page-break-inside:avoid}"
               "th{background:#e2f2ef;color:#0d6b5e;padding:1.5mm 1.6mm;text-align:start}"
               "td{border-bottom:0.2mm solid #dfe7e8;padding:1.3mm 1.6mm}"
               ".n{white-space:nowrap}"
               ".amt{text-align:end;") +
           (boldAmounts ? QStringLiteral("font-weight:700;") : QString()) +
           QStringLiteral(
               "}"
               "tfoot td{font-weight:700;border-top:0.4mm solid #0d6b5e}");
}

QString listHead(const QString& dateText) {
    // The empty user asks for the clinic's head, and the empty title and note leave only the date
    // visible.
    if (hasLetterhead()) return lhHead({}, {}, {}, dateText);
    return QStringLiteral("<div class=\"head\"><div class=\"doc\">") + enc(AppSession::med().clinic.name) +
           QStringLiteral("</div><div class=\"muted\">") + ltr(dateText) + QStringLiteral("</div></div>");
}

}  // namespace documents
