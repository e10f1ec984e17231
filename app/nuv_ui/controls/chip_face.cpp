/*
 * Measures and paints a chip from the ChipLook its subclass returns. Sizing, shape and painting
 * each ask look() afresh, so nothing about the look is cached here. leadWidth() must add up the
 * same dot, icon and gap widths that paintEvent() steps through, or the text is given a different
 * width from the one measured for it.
 */
#include "nuv_ui/controls/chip_face.h"

#include <QPainter>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/glyph.h"

ChipFace::ChipFace(QString text, QWidget* parent) : KitTap(parent), text_(std::move(text)) {
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ChipFace::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

double ChipFace::leadWidth(const ChipLook& l) const {
    double w = 0;
    if (l.dot) w += 8 + l.dotGap;
    if (l.icon) w += l.iconSize + l.iconGap;
    return w;
}

QSize ChipFace::sizeHint() const {
    const ChipLook l = look();
    const QSizeF t = text_block::measure(text_, l.text, 0, 1, false);
    // The extra pixel keeps rounding from bringing on the ellipsis. With padX 11, an icon of 16, a
    // gap of 5 and text 40.2 wide, this is 22 + 21 + 40.2 + 1 = 84.2, rounded up to 85.
    const double w = 2 * l.padX + leadWidth(l) + text_block::naturalWidth(text_, l.text) + 1;
    const double h = 2 * l.padY + std::max({t.height(), l.icon ? l.iconSize : 0.0, l.dot ? 8.0 : 0.0});
    return QSize(qCeil(w), qCeil(h));
}

QSize ChipFace::minimumSizeHint() const {
    const ChipLook l = look();
    return QSize(qCeil(2 * l.padX + leadWidth(l) + 12), sizeHint().height());
}

bool ChipFace::hasHeightForWidth() const {
    return look().wrap;
}

int ChipFace::heightForWidth(int w) const {
    const ChipLook l = look();
    const double tw = w - 2 * l.padX - leadWidth(l);
    const QSizeF t = text_block::measure(text_, l.text, tw, 0, true);
    return qCeil(2 * l.padY + std::max(t.height(), l.icon ? l.iconSize : 0.0));
}

QPainterPath ChipFace::shape() const {
    const ChipLook l = look();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), l.radius, l.radius);
    return path;
}

void ChipFace::paintEvent(QPaintEvent*) {
    const ChipLook l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the whole border
    // inside the widget.
    const QRectF box = l.border ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    p.setPen(l.border ? QPen(*l.border, 1) : Qt::NoPen);
    p.setBrush(l.fill);
    p.drawRoundedRect(box, l.radius, l.radius);
    paintHighlight(p);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(l.padX, l.padY, -l.padX, -l.padY);
    double x = 0;
    // Hands out the next slot of the row and moves x, the distance used from the leading edge.
    // Right to left, in an inner box from 10 to 110, a first slot of 8 starts at 110 - 0 - 8 =
    // 102.
    auto place = [&](double w, double h) {
        QRectF r(rtl ? inner.right() - x - w : inner.left() + x, inner.top() + (inner.height() - h) / 2, w,
                 h);
        x += w;
        return r;
    };
    if (l.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*l.dot);
        p.drawEllipse(place(8, 8));
        x += l.dotGap;
    }
    if (l.icon) {
        glyph::paint(p, place(l.iconSize, l.iconSize), *l.icon, l.iconSize, l.iconColor);
        x += l.iconGap;
    }
    // The text gets whatever the dot and icon left, never less than zero.
    const QRectF tr = place(std::max(0.0, inner.width() - x), inner.height());
    text_block::paint(p, tr, text_, l.text, l.wrap ? 0 : 1, l.wrap, Qt::AlignLeading | Qt::AlignVCenter,
                      layoutDirection());
}
