/*
 * Builds the report as one HTML string. The layout and paper are read first, because the band
 * heights and margins decide how much of a page is left for detail rows. With wrapping on, row
 * heights are estimated from the text and then used twice: to split the rows into pages and to
 * size the drawn bands. The page loop then writes the bands of each page, with the element values
 * looked up in a map that is widened first with page numbers and then with the row's own values.
 */
#include "print/designs/report_renderer.h"

#include <cmath>
#include <stdexcept>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/text/format.h"
#include "print/designs/report_element_style.h"
#include "print/designs/report_layout.h"
#include "print/designs/report_paging.h"
#include "print/designs/report_paper.h"
#include "print/format/net_date_format.h"
#include "print/format/net_format.h"
#include "print/format/net_number_format.h"

namespace {

// Serves as the list of known band names when formulas are counted. Drawing does not follow it:
// render has its own sequence, in which the report footer comes before the page footer.
const QStringList& reportBandOrder() {
    static const QStringList names = {QStringLiteral("reportHeader"), QStringLiteral("pageHeader"),
                                      QStringLiteral("columnHeader"), QStringLiteral("detail"),
                                      QStringLiteral("pageFooter"),   QStringLiteral("reportFooter")};
    return names;
}

// Decides which bindings get two decimals when the element names no format. The test ignores case:
// "Totals.Net" counts as money, while "totals.netText", "totals.count" and "totals.qty" do not.
bool reportIsMoney(const QString& binding) {
    const QString b = binding.toLower();
    return b.startsWith(QLatin1String("totals.")) && !b.endsWith(QLatin1String("text")) &&
           b != QLatin1String("totals.count") && b != QLatin1String("totals.qty");
}

// Picks the element's text by type: a label or text is literal, an image without a binding uses
// its src, a formula is blank, and the rest look up their binding. An unknown binding stays
// without a value, which fmt turns into "", but the prefix is still put in front of it.
QString reportValueOf(const ReportElement& e, const PrintValues& values) {
    if (e.type == QLatin1String("label") || e.type == QLatin1String("text")) return e.text;
    if (e.type == QLatin1String("image") && e.binding.isEmpty() && !e.src.isEmpty()) return e.src;
    if (e.type == QLatin1String("formula")) return {};
    std::optional<QString> value;
    if (!e.binding.isEmpty() && values.contains(e.binding)) value = values.value(e.binding);
    const QString format =
        e.format.isEmpty() && reportIsMoney(e.binding) ? QStringLiteral("#,##0.00") : e.format;
    const QString text = ReportRenderer::fmt(value, format);
    return e.prefix.isEmpty() ? text : e.prefix + text;
}

// Estimates how tall a wrapped row gets, as the tallest of its text elements and never less than
// the detail height. Characters are taken as 0.55 of the font size wide and lines as 1.15 of it,
// the line-height set in render's stylesheet. For a 10 pt text of 45 characters in a 40 mm box at
// y 0: the size is 3.528 mm, 20 characters fit a line, so 3 lines need about 12.97 mm.
double reportRowHeight(const ReportLayout& layout, const PrintValues& values, double detail) {
    double height = detail;
    for (const ReportElement& e : layout.elements) {
        // These elements keep their own box and cannot stretch the row. The test mirrors `growing`
        // in reportBand, and the two must agree, or a box could grow without its row having room
        // for it.
        if (e.band != QLatin1String("detail") || e.type == QLatin1String("image") || e.isShape() ||
            e.rotation() != 0)
            continue;
        const QString text = reportValueOf(e, values);
        if (text.isEmpty() || e.w <= 0) continue;
        const double sizeMm = (e.font && e.font->size > 0 ? e.font->size : 10) * 0.3528;
        int perLine = static_cast<int>(std::floor(e.w / (sizeMm * 0.55)));
        // A box narrower than one character still counts one per line, which also keeps the
        // division below from having a zero divisor.
        if (perLine <= 0) perLine = 1;
        long long lines = 0;
        // Each piece counts at least one line, so an empty line between two breaks still takes up
        // height.
        for (const QString& piece : text.split(QLatin1Char('\n')))
            lines +=
                std::max<long long>(1, static_cast<long long>(std::ceil(double(piece.size()) / perLine)));
        height = std::max(height, e.y + sizeMm * 1.15 * static_cast<double>(lines) + 0.8);
    }
    return height;
}

// The row's entry wins over a page entry with the same key. The result is a separate map, so one
// row's values do not carry over to the next.
PrintValues reportRowValues(const PrintValues& page, const PrintValues& row) {
    PrintValues out = page;
    for (auto it = row.cbegin(); it != row.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

// Writes one band with its elements in layout order, or nothing when the band is absent or hidden.
// A positive heightOverride replaces the layout's height, which is how a wrapped detail row gets
// its estimated one.
QString reportBand(const ReportLayout& layout, const QString& name, const PrintValues& values, bool arabic,
                   double heightOverride = 0, bool wrap = false) {
    if (!layout.shows(name)) return {};
    const double height = heightOverride > 0 ? heightOverride : layout.bands.value(name).height;
    QString out =
        QStringLiteral("<div class=\"band\" style=\"height:") + netNum(height) + QStringLiteral("mm\">");
    for (const ReportElement& e : layout.elements) {
        if (e.band != name) continue;
        const bool growing = wrap && e.rotation() == 0 && e.type != QLatin1String("image") && !e.isShape();
        // The whole style is encoded for its attribute on top of every value having passed its check.
        const QString style = format::htmlEncode(report_style::of(e, arabic, growing));
        const QString value = reportValueOf(e, values);
        if (e.type == QLatin1String("image")) {
            out += QStringLiteral("<img class=\"el\" alt=\"\"");
            // An image whose value fails the check still gets its tag and style, just without a
            // src.
            if (report_style::isSafeImage(value))
                out += QStringLiteral(" src=\"") + format::htmlEncode(value) + QStringLiteral("\"");
            out += QStringLiteral(" style=\"") + style + QStringLiteral("\">");
        } else {
            out += QStringLiteral("<div class=\"el\" style=\"") + style + QStringLiteral("\">") +
                   format::htmlEncode(value) + QStringLiteral("</div>");
        }
    }
    return out + QStringLiteral("</div>");
}

// Crash::log takes an exception, so the text is wrapped in one that is never thrown. The log entry
// is written even when the caller passed no list.
void reportNotice(QStringList* notices, const QString& text) {
    Crash::log(std::make_exception_ptr(std::runtime_error(text.toStdString())),
               QStringLiteral("ReportRenderer.render"));
    if (notices) notices->append(text);
}

}  // namespace

// Since render returns its string only at the end, a failure halfway leaves no partial document,
// and control falls through to builtIn. Other exception types are not caught here and reach the
// caller.
QString ReportRenderer::renderOrBuiltIn(const PrintDesign& design, const PrintValues& values,
                                        const PrintRows& rows, bool arabic, const QString& title,
                                        const QString& builtIn, QStringList* notices) {
    try {
        return render(design, values, rows, arabic, title, notices);
    } catch (const ReportLayoutError&) {
        Crash::log(std::current_exception(), QStringLiteral("ReportRenderer.render"));
    } catch (const NetFormatException&) {
        Crash::log(std::current_exception(), QStringLiteral("ReportRenderer.render"));
    }
    return builtIn;
}

// The number test comes before the date test, so a value of digits alone, such as "2024", is
// formatted as a number even under a date format. An empty value returns early, which keeps
// literal characters of a format from showing in a blank field.
QString ReportRenderer::fmt(const std::optional<QString>& value, const std::optional<QString>& format) {
    if (!value) return {};
    if (value->isEmpty() || !format || format->isEmpty()) return *value;
    if (const auto number = netParseDouble(*value)) return netFormatDouble(*format, *number);
    if (const auto date = netParseDate(*value)) return netFormatDate(*date, *format);
    return *value;
}

QString ReportRenderer::render(const PrintDesign& design, const PrintValues& values, const PrintRows& rows,
                               bool arabic, const QString& title, QStringList* notices) {
    const ReportLayout layout = ReportLayout::parse(design.layoutJson);
    // A language named by the layout overrides the caller's direction; a value other than "ar"
    // means left to right.
    if (layout.lang) arabic = *layout.lang == QLatin1String("ar");
    const ReportPaper paper = ReportPaper::of(design);

    const double rh = layout.heightOf(QStringLiteral("reportHeader"));
    const double ph = layout.heightOf(QStringLiteral("pageHeader"));
    const double ch = layout.heightOf(QStringLiteral("columnHeader"));
    const double dh = layout.heightOf(QStringLiteral("detail"));
    const double pf = layout.heightOf(QStringLiteral("pageFooter"));
    const double rf = layout.heightOf(QStringLiteral("reportFooter"));
    // The report header is drawn on the first page alone, so later pages have its height to spare.
    // On A4 with margins of 10 and 10 and bands of 30, 15, 8 and 10 mm, the first page keeps 214
    // mm for rows and the later ones 244.
    const double first = paper.height - design.marginTop - design.marginBottom - rh - ph - ch - pf;
    const double other = paper.height - design.marginTop - design.marginBottom - ph - ch - pf;
    // A hidden or absent detail band has height 0, which turns wrapping off; the plan then puts
    // the rows on one page, where the band draws nothing.
    const bool wrapping = layout.detailWrap && dh > 0;
    // Runs parallel to `rows`, and the drawing loop uses the same index for both. Left empty, it
    // tells the plan to use the fixed detail height. The page numbers are not in these values yet,
    // as they depend on the plan.
    QList<double> heights;
    if (wrapping)
        for (const PrintValues& row : rows)
            heights.append(reportRowHeight(layout, reportRowValues(values, row), dh));
    const report_paging::Plan plan = report_paging::plan(static_cast<int>(rows.size()), paper.roll, heights,
                                                         first, other, dh, paper.roll ? 0 : rf, maxPages);

    if (plan.dropped > 0)
        reportNotice(notices, L::nf(QStringLiteral("prn.rowsCut"), plan.dropped, {plan.dropped, maxPages}));
    // Formula elements are drawn blank, so they are counted for the notice. Those in a band of
    // another name are left out of the count, while those in a hidden band are included.
    int formulas = 0;
    for (const ReportElement& e : layout.elements)
        if (e.type == QLatin1String("formula") && reportBandOrder().contains(e.band)) ++formulas;
    if (formulas > 0) reportNotice(notices, L::f(QStringLiteral("prn.formulaSkip"), {formulas}));

    // CSS order: top, right, bottom, left. The margins become the padding of the page box while
    // the @page margin is 0, so the box spans the full paper and the budgets above have to
    // subtract them.
    const QString margins = netNum(design.marginTop) + QStringLiteral("mm ") + netNum(design.marginRight) +
                            QStringLiteral("mm ") + netNum(design.marginBottom) + QStringLiteral("mm ") +
                            netNum(design.marginLeft) + QStringLiteral("mm");
    // A sheet gets a fixed height and clips what overflows it, whereas a roll gets only a minimum
    // height and grows with its rows. The page is a flex column whose bands keep their height, so
    // the `fill` element takes up the slack.
    QString out =
        QStringLiteral("<!DOCTYPE html><html lang=\"") +
        (arabic ? QStringLiteral("ar") : QStringLiteral("en")) + QStringLiteral("\" dir=\"") +
        (arabic ? QStringLiteral("rtl") : QStringLiteral("ltr")) +
        QStringLiteral("\"><head><meta charset=\"utf-8\"><title>") + format::htmlEncode(title) +
        QStringLiteral(
            "</title><style>"
            "*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}"
            "html,body{margin:0;padding:0}"
            "body{font-family:'Segoe UI',Tahoma,Arial,sans-serif;color:#1f2a44;font-size:10pt;"
            "background:#e9edf3}"
            ".page{width:") +
        netNum(paper.width) + QStringLiteral("mm;") +
        (paper.roll ? QStringLiteral("min-height:40mm;")
                    : QStringLiteral("height:") + netNum(paper.height) + QStringLiteral("mm;")) +
        QStringLiteral("padding:") + margins +
        QStringLiteral(
            ";margin:8mm auto;background:#fff;overflow:hidden;box-shadow:0 1px 8px rgba(0,0,0,.18);"
            "display:flex;flex-direction:column;position:relative}"
            ".page .bgprint{position:absolute;left:0;top:0;width:100%;height:auto;pointer-events:none}"
            ".page .fill{flex:1 1 auto}"
            ".band{position:relative;width:100%;flex:0 0 auto}"
            ".band .el{line-height:1.15;color:#000}"
            ".band img.el{object-fit:contain}"
            "@page{size:") +
        paper.rule +
        QStringLiteral(
            ";margin:0}"
            "@media print{body{background:#fff}.page{margin:0;box-shadow:none}"
            ".page.brk{page-break-after:always}}"
            "</style></head><body>");

    const int count = static_cast<int>(plan.pages.size());
    for (int k = 1; k <= count; ++k) {
        const report_paging::Page& page = plan.pages[k - 1];
        // Starts from the caller's values again for each page; the page entries replace entries of
        // the same name.
        PrintValues pageValues = values;
        pageValues.insert(QStringLiteral("page.Number"), QString::number(k));
        pageValues.insert(QStringLiteral("page.Count"), QString::number(count));
        pageValues.insert(QStringLiteral("page.Text"),
                          arabic ? QStringLiteral("صفحة ") + QString::number(k) + QStringLiteral(" من ") +
                                       QString::number(count)
                                 : QStringLiteral("Page ") + QString::number(k) + QStringLiteral(" of ") +
                                       QString::number(count));
        // The last page carries no break, which would otherwise print an empty sheet after it.
        out +=
            k < count ? QStringLiteral("<div class=\"page brk\">") : QStringLiteral("<div class=\"page\">");
        // Has to come before the bands: both are positioned, so the later ones in the markup paint
        // over the background.
        if (!layout.bgImg.isEmpty() && layout.bgPrint && report_style::isSafeImage(layout.bgImg))
            out += QStringLiteral("<img class=\"bgprint\" src=\"") + format::htmlEncode(layout.bgImg) +
                   QStringLiteral("\" alt=\"\">");
        if (k == 1) out += reportBand(layout, QStringLiteral("reportHeader"), pageValues, arabic);
        out += reportBand(layout, QStringLiteral("pageHeader"), pageValues, arabic);
        out += reportBand(layout, QStringLiteral("columnHeader"), pageValues, arabic);
        // `heights` is empty without wrapping, so it must be indexed only behind that test.
        for (int i = page.first; i < page.first + page.count; ++i)
            out += reportBand(layout, QStringLiteral("detail"), reportRowValues(pageValues, rows[i]), arabic,
                              wrapping ? heights[i] : 0, wrapping);
        // Pushes the two footers to the bottom of the page when the rows leave space.
        out += QStringLiteral("<div class=\"fill\"></div>");
        // The last page may be one the plan added without rows; it then carries the page and
        // column headers and this footer.
        if (k == count) out += reportBand(layout, QStringLiteral("reportFooter"), pageValues, arabic);
        out += reportBand(layout, QStringLiteral("pageFooter"), pageValues, arabic);
        out += QStringLiteral("</div>");
    }
    return out + QStringLiteral("</body></html>");
}
