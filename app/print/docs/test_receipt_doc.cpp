// The roll printer's test page, as wide as the printer's paper.
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"

namespace documents {

// The result has one ".page" element whose CSS width is the paper width. PrintEngine::measureNow
// reads the sheet size from that box, so renaming the class would change how the page is measured.
QString testReceiptHtml(const QString& printer, int widthDots, int copies, const QString& footer) {
    // Only exactly 576 dots means 80 mm; every other width, 384 for example, gets 58 mm and the
    // smaller 10pt text.
    const int mm = widthDots == 576 ? 80 : 58;
    const QString size = mm == 80 ? QStringLiteral("13pt") : QStringLiteral("10pt");
    const QDateTime now = Clock::now();
    // These lines are plain text and are encoded once, in the loop below.
    const QStringList lines = {
        L::f(QStringLiteral("set.testPrinter"), {printer}),
        L::f(QStringLiteral("set.testPaper"), {mm, widthDots}),
        L::f(QStringLiteral("set.testCopies"), {copies}),
        format::ymd(now).replace(QLatin1Char('-'), QLatin1Char('/')) + QStringLiteral("  ") + format::hm(now),
        L::t(QStringLiteral("set.testSample")),
        QStringLiteral("ABCDEFG abcdefg 0123456789"),
    };
    // For 576 dots the joined pieces read "width:80mm" and "font-size:13pt". The title is sized in
    // em, so it grows with that base size.
    const QString css =
        QStringLiteral(
            "*{box-sizing:border-box}html,body{margin:0;padding:0;background:#fff}"
            ".page{width:") +
        QString::number(mm) +
        QStringLiteral(
            "mm;padding:2mm;color:#000;font-family:'Segoe UI',Tahoma,Arial,sans-serif;text-align:center;"
            "font-size:") +
        size +
        QStringLiteral(
            "}.h{font-size:1.4em;font-weight:700;margin-bottom:2mm}.l{margin-bottom:1mm}"
            ".rule{border-top:0.4mm solid #000;margin:1.5mm 0}.f{white-space:pre-wrap}");
    QString out = frameOpen(L::lang(), dirAttr(), css, false);
    out += QStringLiteral("<div class=\"page\"><div class=\"h\">") + lbl(QStringLiteral("set.testTitle")) +
           QStringLiteral("</div>");
    for (const QString& line : lines)
        out += QStringLiteral("<div class=\"l\">") + enc(line) + QStringLiteral("</div>");
    out += QStringLiteral("<div class=\"rule\"></div>");
    // A footer of blanks adds nothing. Trimming removes the outer line breaks, while "pre-wrap"
    // keeps the inner ones.
    if (!footer.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"l f\">") + enc(footer.trimmed()) + QStringLiteral("</div>");
    out += QStringLiteral("</div>");
    return out + frameClose();
}

}  // namespace documents
