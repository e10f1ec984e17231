/*
 * Builds the closed outline of a rectangle clockwise from its top edge, with a separate radius at
 * each corner or one radius for all four.
 */
#include "nuv_ui/cards/corner_path.h"

#include <algorithm>

QPainterPath cornerPath(const QRectF& r, double topLeft, double topRight, double bottomRight,
                        double bottomLeft) {
    // A box of 100 by 40 gives a limit of 20, so a radius of 30 becomes 20.
    const double most = std::min(r.width(), r.height()) / 2;
    const auto cut = [most](double v) { return std::clamp(v, 0.0, most); };
    const double tl = cut(topLeft), tr = cut(topRight), br = cut(bottomRight), bl = cut(bottomLeft);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt counts arc angles counter-clockwise, so -90 turns clockwise. With radius 0 the rectangle
    // is null, arcTo adds nothing and the corner stays square.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QPainterPath roundPath(const QRectF& r, double radius) {
    return cornerPath(r, radius, radius, radius, radius);
}
