/*
 * Draws the product mark from outlines written as path text. The first call of `path` sends both
 * texts through `parse` and keeps the result as one path in design units. `paint` scales the
 * painter rather than the path, so the same path serves each size, colour and opacity.
 * `installOnBands` registers a function with `DeepBand` that draws through the same `paint`.
 */
#include "nuv_ui/theme/nuv_mark_painter.h"

#include "nuv_ui/cards/deep_band.h"

namespace {

// Counts runs of `parse`, not drawings: building the path adds two, one for each text, and
// painting again adds none.
int parses = 0;

// A hexagonal ring (outer and inner outline) and the six-armed star of life at its centre.
QString ringOutlines() {
    return QStringLiteral(
        "M580.7 235.5 L584.1 242.8 L586.2 250.5 L586.9 258.5 L586.2 266.5 L584.1 274.2 L580.7 281.5 L519.8 "
        "387.1 "
        "L458.8 492.7 L454.2 499.3 L448.5 504.9 L441.9 509.5 L434.7 512.9 L426.9 515 L418.9 515.7 L175.1 "
        "515.7 "
        "L167.1 515 L159.3 512.9 L152.1 509.5 L145.5 504.9 L139.8 499.3 L135.2 492.7 L74.3 387.1 L13.3 281.5 "
        "L9.9 274.2 L7.8 266.5 L7.1 258.5 L7.8 250.5 L9.9 242.8 L13.3 235.5 L135.2 24.3 L139.8 17.7 L145.5 "
        "12.1 "
        "L152.1 7.5 L159.3 4.1 L167.1 2 L175.1 1.3 L297 1.3 L418.9 1.3 L426.9 2 L434.7 4.1 L441.9 7.5 L448.5 "
        "12.1 "
        "L454.2 17.7 L458.8 24.3 Z M514.3 243.5 L517.3 250.7 L518.4 258.5 L517.3 266.3 L514.3 273.5 L418.7 "
        "439.2 "
        "L413.9 445.4 L407.7 450.2 L400.4 453.2 L392.7 454.2 L297 454.2 L201.3 454.2 L193.6 453.2 L186.3 "
        "450.2 "
        "L180.1 445.4 L175.3 439.2 L79.7 273.5 L76.7 266.3 L75.6 258.5 L76.7 250.7 L79.7 243.5 L127.5 160.6 "
        "L175.3 77.8 L180.1 71.6 L186.3 66.8 L193.6 63.8 L201.3 62.8 L392.7 62.8 L400.4 63.8 L407.7 66.8 "
        "L413.9 71.6 L418.7 77.8 L466.5 160.6 Z");
}

QString starOutline() {
    return QStringLiteral(
        "M263 110.5 L331 110.5 L331 199.6 L408.2 155.1 L442.2 213.9 L365 258.5 L442.2 303.1 L408.2 361.9 "
        "L331 317.4 L331 406.5 L263 406.5 L263 317.4 L185.8 361.9 L151.8 303.1 L229 258.5 L151.8 213.9 "
        "L185.8 155.1 L263 199.6 Z");
}

}  // namespace

// Reads absolute M, L and Z only, with the letter joined to x and a space before y. A token other
// than Z that does not start with M is taken as a line point.
QList<QPolygonF> NuvMarkPainter::parse(const QString& outlines) {
    ++parses;
    QList<QPolygonF> out;
    QPolygonF current;
    const QStringList tokens = outlines.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& tok = tokens[i];
        if (tok == QLatin1String("Z")) {
            if (!current.isEmpty()) out.append(current);
            current.clear();
            continue;
        }
        // A last token without its y ends the reading; the points gathered so far are still
        // returned.
        if (i + 1 >= tokens.size()) break;
        // "M580.7 235.5" is two tokens: the letter is dropped from the first to give x, and the
        // increment takes the second as y, so the loop does not see it again.
        const QPointF pt(tok.mid(1).toDouble(), tokens[++i].toDouble());
        if (tok.startsWith(u'M')) {
            if (!current.isEmpty()) out.append(current);
            current = QPolygonF{pt};
        } else {
            current.append(pt);
        }
    }
    // Keeps an outline that the text leaves without a closing Z.
    if (!current.isEmpty()) out.append(current);
    return out;
}

int NuvMarkPainter::parseCount() {
    return parses;
}

const QPainterPath& NuvMarkPainter::path() {
    static const QPainterPath mark = [] {
        QPainterPath p;
        // With this rule the inner outline cuts a hole in the outer one, and the star inside that
        // hole, enclosed by three outlines, is filled again whichever way each is drawn.
        p.setFillRule(Qt::OddEvenFill);
        for (const QString& text : {ringOutlines(), starOutline()})
            for (const QPolygonF& outline : parse(text)) {
                p.addPolygon(outline);
                p.closeSubpath();
            }
        return p;
    }();
    return mark;
}

void NuvMarkPainter::paint(QPainter& p, double height) const {
    QColor c = color_;
    // Replaces the colour's own alpha instead of multiplying it.
    c.setAlphaF(opacity_);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One factor for both axes keeps the proportions, so the width follows from the height.
    p.scale(height / kHeight, height / kHeight);
    p.fillPath(path(), c);
    p.restore();
}

void NuvMarkPainter::installOnBands() {
    DeepBand::setMarkPainter([](QPainter& p, const QRectF& area, const QColor& color, double opacity) {
        p.save();
        // `paint` draws from the origin, so the origin moves to the area's corner. Only the area's
        // height sets the size; its width is not consulted.
        p.translate(area.topLeft());
        NuvMarkPainter(opacity, color).paint(p, area.height());
        p.restore();
    });
}
