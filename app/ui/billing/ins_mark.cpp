/*
 * Draws the insurance icon on a rounded tile; the tile size, colours, corner radius and icon size
 * all follow the one flag given at construction.
 */
#include "ui/billing/ins_mark.h"

#include <QPainter>
#include <QPainterPath>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/billing/ins_wording.h"

InsMark::InsMark(bool small, QWidget* parent) : KitWidget(parent), small_(small) {
    setObjectName(small ? QStringLiteral("insMarkSmall") : QStringLiteral("insMark"));
    // The initialiser list has already set small_, which sizeHint reads; the virtual call resolves
    // to InsMark's own version, as this constructor is still running.
    setFixedSize(sizeHint());
}

QSize InsMark::sizeHint() const {
    return small_ ? QSize(28, 28) : QSize(36, 36);
}

QColor InsMark::fill() const {
    return small_ ? C::mean(0xFFE6F0F9) : ins_wording::blue();
}

QColor InsMark::iconColor() const {
    return small_ ? ins_wording::blue() : QColor(Qt::white);
}

void InsMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    const double radius = small_ ? 9 : 11;
    tile.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(tile, fill());
    glyph::paint(p, QRectF(rect()), kGlyph, small_ ? 16 : 20, iconColor());
}
