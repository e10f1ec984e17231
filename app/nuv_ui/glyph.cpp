/*
 * Turns an icon's code point into text in the icon font and draws it centred.
 */
#include "nuv_ui/glyph.h"

#include "core/app_fonts.h"
#include "nuv_ui/text_styles.h"

QFont glyph::font(double size) {
    QFont f(AppFonts::iconFamily());
    setLogicalSize(f, size);
    return f;
}

QString glyph::text(int codePoint) {
    const char32_t c = static_cast<char32_t>(codePoint);
    // A code point above 0xFFFF becomes two UTF-16 units, which one QChar could not hold.
    return QString::fromUcs4(&c, 1);
}

void glyph::paint(QPainter& p, const QRectF& rect, int codePoint, double size, const QColor& color) {
    p.save();
    p.setFont(font(size));
    p.setPen(color);
    QTextOption opt(Qt::AlignCenter);
    opt.setTextDirection(Qt::LeftToRight);
    p.drawText(rect, text(codePoint), opt);
    p.restore();
}
