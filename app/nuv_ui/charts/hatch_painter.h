#pragma once
// The diagonal hatch laid over bars that stand for a partial or hidden value.
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

namespace hatch {
// The stripes of a box W x H in box coordinates: from (x, H) to (x + H, 0) for x = -H, -H + 9, ... below W.
NUV_APP_EXPORT QList<QLineF> stripes(double width, double height);
// Paints the stripes, 4 wide, clipped to the rectangle.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& rect, const QColor& color);
}  // namespace hatch
