#pragma once
// Soft shadows painted behind a rounded shape.
#include <QColor>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

struct NUV_APP_EXPORT BoxShadow {
    QRgb color;
    double dx, dy, blur, spread;
};

namespace card_shadow {
// The pair that every shadowed card of the kit uses.
NUV_APP_EXPORT const QList<BoxShadow>& card();
// Approximates the blur by stacked rounded rectangles of falling opacity. The rings are drawn once for
// each look and size class and the picture stretched along the box's straight sides (UI thread).
// `boxOpaque`: the box is filled opaque over the shadow afterwards, so what it hides is not drawn.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& box, double radius, const BoxShadow& s,
                          bool boxOpaque = false);
// The same rings drawn in full around `box` (already moved and spread): what `paint` stretches.
NUV_APP_EXPORT void rings(QPainter& p, const QRectF& core, double radius, const BoxShadow& s);
}  // namespace card_shadow
