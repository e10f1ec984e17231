#pragma once
// Icons: glyphs of the kit's icon font, addressed by code point; never mirrored.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

namespace glyph {
NUV_APP_EXPORT QFont font(double size);
// The code point actually drawn for an icon: the icon itself, or, for the few icons the bundled
// font lacks, the font's glyph of the same role (an icon keeps its own code point everywhere else).
NUV_APP_EXPORT int shown(int codePoint);
// The text that draws the icon in `font`.
NUV_APP_EXPORT QString text(int codePoint);
// Draws the glyph centred in the rectangle at the given size.
NUV_APP_EXPORT void paint(QPainter& p, const QRectF& rect, int codePoint, double size, const QColor& color);

// Code points the kit itself uses, shared by every part that shows them.
constexpr int kTick = 58984;
constexpr int kMoreClosed = 59527;  // the toggle of a closed expanding text
constexpr int kExpandLess = 58830;
constexpr int kExpandMore = 58831;
}  // namespace glyph
