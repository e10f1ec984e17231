#include "nuv_ui/cards/card_shadow.h"

#include <QPainterPath>

const QList<BoxShadow>& card_shadow::card() {
    static const QList<BoxShadow> pair{{0x0A10201C, 0, 1, 2, 0}, {0x2410201C, 0, 12, 30, -16}};
    return pair;
}

void card_shadow::paint(QPainter& p, const QRectF& box, double radius, const BoxShadow& s) {
    const QColor base = QColor::fromRgba(s.color);
    const int steps = std::max(1, static_cast<int>(s.blur / 2));
    const QRectF core = box.translated(s.dx, s.dy).adjusted(-s.spread, -s.spread, s.spread, s.spread);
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
