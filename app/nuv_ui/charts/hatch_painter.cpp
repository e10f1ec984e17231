/*
 * Fills a rectangle with slanted stripes and leaves the painter's state as it was.
 */
#include "nuv_ui/charts/hatch_painter.h"

QList<QLineF> hatch::stripes(double width, double height) {
    QList<QLineF> out;
    for (double x = -height; x < width; x += 9) out.append(QLineF(x, height, x + height, 0));
    return out;
}

void hatch::paint(QPainter& p, const QRectF& rect, const QColor& color) {
    p.save();
    // Intersecting keeps the caller's clip, such as a rounded bar shape, in force.
    p.setClipRect(rect, Qt::IntersectClip);
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLines(stripes(rect.width(), rect.height()));
    p.restore();
}
