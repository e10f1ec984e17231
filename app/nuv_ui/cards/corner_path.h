#pragma once
// Rectangles whose four corners may each have their own radius.
#include <QPainterPath>
#include <QRectF>

#include "app_export.h"

// Radii larger than half the shorter side are cut down to it, as a rounded box shrinks.
NUV_APP_EXPORT QPainterPath cornerPath(const QRectF& r, double topLeft, double topRight, double bottomRight,
                                       double bottomLeft);
NUV_APP_EXPORT QPainterPath roundPath(const QRectF& r, double radius);
