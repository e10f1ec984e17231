/*
 * Turns a parsed ReportElement into the text of a style attribute. of() appends declarations in a
 * fixed order: position, alignment, background, border, font, then the strokes of shapes. Numbers
 * go through netNum(), while colours, font names and alignments from the design are written only
 * after the checks here accept them; a rejected value is dropped or replaced by a default. Later
 * declarations override earlier ones, which the line shapes depend on.
 */
#include "print/designs/report_element_style.h"

#include <QRegularExpression>

#include "print/designs/report_layout.h"
#include "print/format/net_format.h"

namespace report_style {

namespace {

// of() puts the name between single quotes, so quotes, semicolons and backslashes must not pass. A
// comma is refused too, so a list such as "Arial, Tahoma" is ignored as a whole.
bool isFontFamily(const QString& family) {
    if (family.trimmed().isEmpty() || family.size() > 64) return false;
    for (const QChar c : family)
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

// Case and outer blanks are ignored. An empty or unknown alignment becomes right for Arabic and
// left otherwise.
QString alignOf(const QString& align, bool arabic) {
    static const QStringList allowed = {QStringLiteral("left"),   QStringLiteral("right"),
                                        QStringLiteral("center"), QStringLiteral("justify"),
                                        QStringLiteral("start"),  QStringLiteral("end")};
    const QString a = align.trimmed().toLower();
    if (allowed.contains(a)) return a;
    return arabic ? QStringLiteral("right") : QStringLiteral("left");
}

}  // namespace

bool isColour(const QString& text) {
    // A name is any run of 1 to 30 letters, not checked against the CSS names. The match runs on
    // trimmed text, so callers must trim before writing the value, as of() does.
    static const QRegularExpression colour(
        QStringLiteral("^(?:#[0-9a-fA-F]{3,4}|#[0-9a-fA-F]{6}|#[0-9a-fA-F]{8}|(?:rgba?|hsla?)\\([0-9.,%\\s]{"
                       "1,60}\\)|[a-zA-Z]{1,30})$"));
    return colour.match(text.trimmed()).hasMatch();
}

bool isSafeImage(const QString& src) {
    // Blanks and line breaks are allowed inside the Base64. SVG is not in the list and is refused.
    static const QRegularExpression image(
        QStringLiteral("^data:image/(?:png|jpeg|gif|webp);base64,[A-Za-z0-9+/=\\s]*$"));
    return image.match(src).hasMatch();
}

QString of(const ReportElement& e, bool arabic, bool growing) {
    const int r = e.rotation();
    double left = e.x, top = e.y, width = e.w, height = e.h;
    // CSS turns a box about its centre, so a quarter turn needs the box with its sides swapped
    // around the same centre. An element at 10,20 of 40 x 10 becomes 25,5 of 10 x 40; both have
    // their centre at 30,25, and after the turn it covers the designed area.
    if (r == 90 || r == 270) {
        left = e.x + (e.w - e.h) / 2;
        top = e.y + (e.h - e.w) / 2;
        width = e.h;
        height = e.w;
    }
    QString css = QStringLiteral("position:absolute;left:") + netNum(left) + QStringLiteral("mm;top:") +
                  netNum(top) + QStringLiteral("mm;width:") + netNum(width) + QStringLiteral("mm;");
    // A growing element may exceed its height; a fixed one cuts off what does not fit.
    css += growing ? QStringLiteral("min-height:") + netNum(height) + QStringLiteral("mm;")
                   : QStringLiteral("height:") + netNum(height) + QStringLiteral("mm;overflow:hidden;");
    css += QStringLiteral("text-align:") + alignOf(e.align, arabic) + QStringLiteral(";");
    if (r > 0) css += QStringLiteral("transform:rotate(") + QString::number(r) + QStringLiteral("deg);");
    if (e.type == QLatin1String("text")) css += QStringLiteral("white-space:pre-wrap;");
    if (r == 0 && (e.valign == QLatin1String("middle") || e.valign == QLatin1String("bottom")))
        css += QStringLiteral("display:flex;flex-direction:column;justify-content:") +
               (e.valign == QLatin1String("middle") ? QStringLiteral("center") : QStringLiteral("flex-end")) +
               QStringLiteral(";");
    if (!e.back.isEmpty() && isColour(e.back))
        css += QStringLiteral("background:") + e.back.trimmed() + QStringLiteral(";");
    // A missing, zero or negative width draws as 1 px.
    const QString line = netNum(e.borderW > 0 ? e.borderW : 1);
    // Shapes are left out because they draw their own strokes below.
    if (e.border && !e.isShape()) {
        const QString colour = !e.borderColor.isEmpty() && isColour(e.borderColor) ? e.borderColor.trimmed()
                                                                                   : QStringLiteral("#000");
        css += QStringLiteral("border:") + line + QStringLiteral("px solid ") + colour + QStringLiteral(";");
    }
    QString fontColour;
    if (e.font) {
        const ReportFont& f = *e.font;
        if (f.size > 0) css += QStringLiteral("font-size:") + netNum(f.size) + QStringLiteral("pt;");
        if (f.bold) css += QStringLiteral("font-weight:700;");
        if (f.italic) css += QStringLiteral("font-style:italic;");
        if (f.underline) css += QStringLiteral("text-decoration:underline;");
        if (!f.color.isEmpty() && isColour(f.color)) {
            fontColour = f.color.trimmed();
            css += QStringLiteral("color:") + fontColour + QStringLiteral(";");
        }
        if (isFontFamily(f.family)) css += QStringLiteral("font-family:'") + f.family + QStringLiteral("';");
    }
    // Shapes take the font colour, not the border colour, and black without an accepted one.
    const QString shape = fontColour.isEmpty() ? QStringLiteral("#000") : fontColour;
    // The zero height or width written for lines comes after the size set above and overrides it,
    // leaving just the one stroke.
    if (e.type == QLatin1String("box"))
        css += QStringLiteral("border:") + line + QStringLiteral("px solid ") + shape + QStringLiteral(";");
    else if (e.type == QLatin1String("line"))
        css += QStringLiteral("border-top:") + line + QStringLiteral("px solid ") + shape +
               QStringLiteral(";height:0;");
    else if (e.type == QLatin1String("vline"))
        css += QStringLiteral("border-left:") + line + QStringLiteral("px solid ") + shape +
               QStringLiteral(";width:0;");
    return css;
}

}  // namespace report_style
