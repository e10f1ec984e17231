/*
 * Paints a category icon on a round or rounded tile; the widget's paint event uses the same static
 * routine that other painters can call, and the painter's state is restored at the end.
 */
#include "nuv_ui/cards/cat_icon.h"

#include <QPainter>

#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"

CatIcon::CatIcon(int icon, int cat, double size, double radius, std::optional<double> iconSize, bool circle,
                 QWidget* parent)
    : KitWidget(parent),
      icon_(icon),
      cat_(cat),
      size_(size),
      radius_(radius),
      iconSize_(iconSize),
      circle_(circle) {
    // The widget takes whole pixels, while the default glyph size comes from the unrounded value:
    // 36 gives 0.56 * 36 = 20.16.
    setFixedSize(qRound(size), qRound(size));
}

void CatIcon::paintTile(QPainter& p, const QRectF& r, int icon, int cat, double radius, double glyphSize,
                        bool circle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Cat::soft(cat));
    if (circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, radius, radius);
    glyph::paint(p, r, icon, glyphSize, PicColors::of(cat));
    p.restore();
}

void CatIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintTile(p, rect(), icon_, cat_, radius_, glyphSize(), circle_);
}
