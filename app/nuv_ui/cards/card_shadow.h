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
// Approximates the blur by stacked rounded rectangles of falling opacity.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& box, double radius, const BoxShadow& s);
}  // namespace card_shadow
