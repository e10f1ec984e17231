#pragma once
// Icons: glyphs of the kit's icon font, addressed by code point; never mirrored.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

namespace glyph {
NUV_APP_EXPORT QFont font(double size);
NUV_APP_EXPORT QString text(int codePoint);
// Draws the glyph centred in the rectangle at the given size.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& rect, int codePoint, double size, const QColor& color);

// Code points the kit itself uses.
constexpr int kTick = 58984;
constexpr int kExpandMore = 59527;
constexpr int kExpandLess = 58830;
}  // namespace glyph
