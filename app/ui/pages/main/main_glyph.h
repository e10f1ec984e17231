#pragma once
// A small widget that paints one icon-font glyph in a colour read while painting.
#include <QColor>
#include <QWidget>
#include <functional>

QWidget* mainGlyph(int icon, double size, std::function<QColor()> color);
