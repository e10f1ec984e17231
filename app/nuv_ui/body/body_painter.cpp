/*
 * One ordered list of shapes in design units describes the figure, and both painting and hit
 * testing walk it. Painting goes forward, so later shapes cover earlier ones; hit testing maps the
 * point back into design units and goes backward, so the shape seen on top answers first. Both
 * choose sizes by whether the area is on, and those choices must stay in step for clicks to match
 * the picture.
 */
#include "nuv_ui/body/body_painter.h"

#include <QLineF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

enum class Shape { line, disc, oval, box };

struct Element {
    BodyArea area;
    Shape shape;
    QPointF a;          // line start, or centre
    QPointF b;          // line end; for a box the bottom-right corner with `a` the top-left
    double size;        // line width, disc radius when off, oval width when off, box corner radius
    double sizeOn;      // disc radius when on, oval width when on
    double tall = 0;    // oval height when off
    double tallOn = 0;  // oval height when on
    bool onlyWhenOn = false;
};

// In painting order: later elements lie on top.
const QList<Element>& elements() {
    static const QList<Element> list = [] {
        QList<Element> e;
        // Passes the width for both sizes, so a highlighted line changes colour but not thickness.
        const auto line = [&](BodyArea area, QPointF a, QPointF b, double w) {
            e.append({area, Shape::line, a, b, w, w});
        };
        line(BodyArea::arms, {40, 56}, {30, 93}, 12);
        line(BodyArea::arms, {80, 56}, {90, 93}, 12);
        line(BodyArea::arms, {30, 93}, {25, 126}, 10);
        line(BodyArea::arms, {90, 93}, {95, 126}, 10);
        e.append({BodyArea::hands, Shape::disc, {23, 137}, {}, 8.5, 10.5});
        e.append({BodyArea::hands, Shape::disc, {97, 137}, {}, 8.5, 10.5});
        line(BodyArea::legs, {51, 124}, {49, 160}, 14);
        line(BodyArea::legs, {69, 124}, {71, 160}, 14);
        line(BodyArea::legs, {49, 160}, {48, 186}, 11);
        line(BodyArea::legs, {71, 160}, {72, 186}, 11);
        e.append({BodyArea::feet, Shape::oval, {45, 193}, {}, 11, 14, 20, 25});
        e.append({BodyArea::feet, Shape::oval, {75, 193}, {}, 11, 14, 20, 25});
        e.append({BodyArea::back, Shape::box, {37, 46}, {83, 108}, 17, 17});
        // Overlaps the lower edge of the back box, so (60, 104) belongs to bikini, not back.
        e.append({BodyArea::bikini, Shape::box, {41, 100}, {79, 126}, 11, 11});
        // Drawn over the arms and the back only when on. When off, a point at (43, 59) falls
        // through to the back.
        e.append({BodyArea::underarms, Shape::disc, {43, 59}, {}, 8.5, 8.5, 0, 0, true});
        e.append({BodyArea::underarms, Shape::disc, {77, 59}, {}, 8.5, 8.5, 0, 0, true});
        line(BodyArea::neck, {60, 38}, {60, 47}, 10);
        e.append({BodyArea::face, Shape::disc, {60, 24}, {}, 15, 15});
        return e;
    }();
    return list;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // Clamping keeps the nearest point on the segment, which gives a line's hit area round ends
    // like its painted caps. A segment of no length is measured from its start.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

}  // namespace

BodyPainter::BodyPainter(BodyAreaSet areas, QColor highlight, QColor base)
    : areas_(areas), highlight_(std::move(highlight)), base_(std::move(base)) {}

QTransform BodyPainter::transform(QSizeF size) {
    const double s = size.height() / 200;
    QTransform t;
    // The offset comes before the scale so that it counts in target pixels. For 100 x 100 the
    // scale is 0.5, the figure is 60 wide and it starts at x = 20.
    t.translate((size.width() - 120 * s) / 2, 0);
    t.scale(s, s);
    return t;
}

// With the whole body chosen the back is highlighted too, but gets no spine.
bool BodyPainter::showsSpine() const {
    return areas_.contains(BodyArea::back) && !areas_.contains(BodyArea::full);
}

void BodyPainter::paint(QPainter& p, QSizeF size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Combined with the painter's existing transform, so a caller's own offset or scale still
    // applies.
    p.setTransform(transform(size), true);
    for (const Element& e : elements()) {
        const bool on = areas_.isOn(e.area);
        if (e.onlyWhenOn && !on) continue;
        const QColor colour = on ? highlight_ : base_;
        switch (e.shape) {
            case Shape::line:
                p.setPen(QPen(colour, e.size, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(e.a, e.b);
                break;
            case Shape::disc: {
                const double r = on ? e.sizeOn : e.size;
                // No outline, since a pen left from an earlier line would widen the shape beyond
                // its hit area.
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawEllipse(e.a, r, r);
                break;
            }
            case Shape::oval: {
                const double w = on ? e.sizeOn : e.size, h = on ? e.tallOn : e.tall;
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawEllipse(e.a, w / 2, h / 2);
                break;
            }
            case Shape::box:
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawRoundedRect(QRectF(e.a, e.b), e.size, e.size);
                break;
        }
    }
    if (showsSpine()) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Six dashes, starting at y = 54, 63 and so on to 99, drawn after all the shapes so that
        // none covers them.
        for (double y = 54; y < 100; y += 9) p.drawLine(QPointF(60, y), QPointF(60, y + 4));
    }
    p.restore();
}

std::optional<BodyArea> BodyPainter::areaAt(QPointF point, QSizeF size) const {
    const QPointF d = transform(size).inverted().map(point);
    const auto& list = elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Element& e = *it;
        const bool on = areas_.isOn(e.area);
        if (e.onlyWhenOn && !on) continue;
        bool hit = false;
        switch (e.shape) {
            case Shape::line:
                hit = distanceToSegment(d, e.a, e.b) <= e.size / 2;
                break;
            case Shape::disc: {
                // A highlighted hand is also larger to the pointer: 9 units from its centre misses
                // at radius 8.5 but hits at 10.5.
                const double r = on ? e.sizeOn : e.size;
                hit = std::hypot(d.x() - e.a.x(), d.y() - e.a.y()) <= r;
                break;
            }
            case Shape::oval: {
                const double rx = (on ? e.sizeOn : e.size) / 2, ry = (on ? e.tallOn : e.tall) / 2;
                // Dividing by the radii turns the oval into a unit circle. At 6.5 units right of a
                // foot's centre, nx is about 1.18 when off, a miss, and 0.93 when on, a hit.
                const double nx = (d.x() - e.a.x()) / rx, ny = (d.y() - e.a.y()) / ry;
                hit = nx * nx + ny * ny <= 1;
                break;
            }
            case Shape::box: {
                QPainterPath path;
                // The path leaves out the rounded corners: (38, 47) is within the back's rectangle
                // but not a hit on it.
                path.addRoundedRect(QRectF(e.a, e.b), e.size, e.size);
                hit = path.contains(d);
                break;
            }
        }
        if (hit) return e.area;
    }
    return std::nullopt;
}
