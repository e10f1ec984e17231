#include "nuv_ui/cards/card_shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// A shadow drawn once around a small core and then stretched to any card: along a straight side every
// ring has the same cross-section, so two middle columns (rows) of the small picture stand for the
// whole straight part of a long side. A side too short to have a straight part is drawn at its own
// length. Every card of one look and size class shares the picture.
struct ShadowPatch {
    QImage image;  // device pixels
    int margin;    // logical pixels of fade outside the core
};

// Colour, blur, radius, pixel ratio, and the core's width and height in the picture.
using ShadowPatchKey = std::tuple<QRgb, double, double, double, int, int>;

constexpr int kShadowMiddle = 2;

// The length a side of the core has in the picture: the least that keeps a straight middle, or its
// own when shorter.
int shadowSide(double length, int least) {
    return length >= least ? least : std::max(1, int(std::lround(length)));
}

const ShadowPatch& shadowPatch(const BoxShadow& s, double radius, double dpr, QSize core) {
    static std::map<ShadowPatchKey, ShadowPatch> made;
    const ShadowPatchKey key{s.color, s.blur, radius, dpr, core.width(), core.height()};
    if (const auto found = made.find(key); found != made.end()) return found->second;
    ShadowPatch patch;
    patch.margin = int(std::ceil(s.blur / 2)) + 1;
    const QSize whole = core + QSize(2 * patch.margin, 2 * patch.margin);
    patch.image = QImage(whole * dpr, QImage::Format_ARGB32_Premultiplied);
    patch.image.fill(Qt::transparent);
    QPainter p(&patch.image);
    p.scale(dpr, dpr);
    card_shadow::rings(p, QRectF(QPointF(patch.margin, patch.margin), QSizeF(core)), radius, s);
    p.end();
    return made.emplace(key, std::move(patch)).first->second;
}

// Where the three pieces of one axis go, and where they come from in the picture: the corner, the
// stretched middle and the other corner, or one piece when the side has no straight part.
struct ShadowCuts {
    int to[4];
    int from[4];
};

ShadowCuts shadowCuts(int start, int length, int pictured, int edge) {
    const int end = start + length;
    if (pictured < 2 * edge + kShadowMiddle)
        return {{start, end, end, end}, {0, pictured, pictured, pictured}};
    return {{start, start + edge, end - edge, end}, {0, edge, edge + kShadowMiddle, pictured}};
}

}  // namespace

const QList<BoxShadow>& card_shadow::card() {
    static const QList<BoxShadow> pair{{0x0A10201C, 0, 1, 2, 0}, {0x2410201C, 0, 12, 30, -16}};
    return pair;
}

void card_shadow::paint(QPainter& p, const QRectF& box, double radius, const BoxShadow& s, bool boxOpaque) {
    const QRectF core = box.translated(s.dx, s.dy).adjusted(-s.spread, -s.spread, s.spread, s.spread);
    if (core.width() <= 0 || core.height() <= 0) {
        card_shadow::rings(p, core, radius, s);
        return;
    }
    // One whole pixel past the corner's curve, so the middle columns are straight.
    const int edgeCore = int(std::ceil(radius)) + 1;
    const int least = 2 * edgeCore + kShadowMiddle;
    const QSize pictured(shadowSide(core.width(), least), shadowSide(core.height(), least));
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const ShadowPatch& patch = shadowPatch(s, radius, dpr, pictured);
    const int m = patch.margin;
    // Whole pixels: the picture's rings then fall on the pixels they were drawn on.
    const QRect outer = core.adjusted(-m, -m, m, m).toRect();
    const int edge = m + edgeCore;
    const ShadowCuts xs = shadowCuts(outer.left(), outer.width(), pictured.width() + 2 * m, edge);
    const ShadowCuts ys = shadowCuts(outer.top(), outer.height(), pictured.height() + 2 * m, edge);
    // The parts of an opaque rounded box that its corners leave whole: what lies inside hides for good.
    const QRectF wide = box.adjusted(radius, 0, -radius, 0);
    const QRectF tall = box.adjusted(0, radius, 0, -radius);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs.to[col], ys.to[row]), QPointF(xs.to[col + 1], ys.to[row + 1]));
            if (target.isEmpty()) continue;
            // A long card's middle piece would be scaled over all of its face for nothing.
            if (boxOpaque && (wide.contains(target) || tall.contains(target))) continue;
            const QRectF from(QPointF(xs.from[col], ys.from[row]) * dpr,
                              QPointF(xs.from[col + 1], ys.from[row + 1]) * dpr);
            p.drawImage(target, patch.image, from);
        }
    }
}

void card_shadow::rings(QPainter& p, const QRectF& core, double radius, const BoxShadow& s) {
    const QColor base = QColor::fromRgba(s.color);
    const int steps = std::max(1, static_cast<int>(s.blur / 2));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Each ring adds a share of the alpha, so the centre reaches the full colour and the edge fades out.
    for (int i = steps; i >= 1; --i) {
        const double grow = s.blur / 2 * i / steps;
        QColor c = base;
        c.setAlphaF(base.alphaF() / steps);
        p.setBrush(c);
        const QRectF r = core.adjusted(-grow, -grow, grow, grow);
        if (r.width() <= 0 || r.height() <= 0) continue;
        p.drawRoundedRect(r, radius + grow, radius + grow);
    }
    p.restore();
}
