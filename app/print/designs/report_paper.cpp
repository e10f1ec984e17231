/*
 * Resolves a design's paper text to measures and a page rule, trying explicit measures first, then
 * the named sizes, then the A4 fallback.
 */
#include "print/designs/report_paper.h"

#include <QRegularExpression>

#include "print/designs/print_design.h"
#include "print/format/net_format.h"

ReportPaper ReportPaper::of(const PrintDesign& design) {
    const QString size = design.paperSize ? design.paperSize->trimmed() : QStringLiteral("A4");
    const bool landscape = design.orientation == 1;
    ReportPaper p;
    static const QRegularExpression measures(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)[xX]([0-9]+(?:\\.[0-9]+)?)$"));
    if (const auto m = measures.match(size); m.hasMatch()) {
        p.width = m.captured(1).toDouble();
        p.height = m.captured(2).toDouble();
        if (landscape) std::swap(p.width, p.height);
        // The rule is built after the swap, so it needs no orientation word: "100x150" in
        // landscape gives 150 by 100 and "150mm 100mm".
        p.rule = netNum(p.width) + QStringLiteral("mm ") + netNum(p.height) + QStringLiteral("mm");
        return p;
    }
    struct Named {
        const char* name;
        double w, h;
        bool roll;
        const char* rule;
    };
    static const Named names[] = {{"A4", 210, 297, false, "A4"},   {"A5", 148, 210, false, "A5"},
                                  {"A3", 297, 420, false, "A3"},   {"LETTER", 215.9, 279.4, false, "letter"},
                                  {"80MM", 80, 297, true, "auto"}, {"58MM", 58, 297, true, "auto"}};
    // Upper case makes the name match in any case, so "80mm" finds the 80MM roll.
    const QString upper = size.toUpper();
    p.rule = QStringLiteral("auto");
    for (const Named& n : names)
        if (upper == QLatin1String(n.name)) {
            p.width = n.w;
            p.height = n.h;
            p.roll = n.roll;
            p.rule = QString::fromLatin1(n.rule);
            if (landscape && !p.roll) {
                std::swap(p.width, p.height);
                // A named CSS size needs the keyword to turn the sheet; swapping the measures
                // alone would leave the printed page upright while the HTML page is laid out
                // sideways.
                p.rule += QStringLiteral(" landscape");
            }
            return p;
        }
    // An unknown name keeps A4 measures and lets the printer choose the size.
    if (landscape) std::swap(p.width, p.height);
    return p;
}
