/*
 * Draws an icon and one line of text inside an input-field frame, with the whole box as a tap
 * target. Text, icon and enabled flag are fixed at construction, while frame metrics and colours
 * are read from the theme at each paint. sizeHint and paintEvent build on the same padding, icon
 * size and gap, so a change to one layout needs the same change in the other.
 */
#include "ui/fields/pick_box.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

namespace {
constexpr double kIcon = 16;
constexpr double kGap = 6;
}  // namespace

PickBox::PickBox(QString text, int icon, bool enabled, std::function<void()> onTap, QWidget* parent)
    : KitTap(parent), text_(std::move(text)), icon_(icon), enabled_(enabled) {
    // A disabled box is given an empty callback, so onTap cannot be reached through it.
    setOnTap(enabled ? std::move(onTap) : std::function<void()>{});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QColor PickBox::iconColor() const {
    return enabled_ ? C::accent() : C::muted();
}
QColor PickBox::textColor() const {
    return enabled_ ? C::ink() : C::muted();
}

QSize PickBox::sizeHint() const {
    const double pad = FieldLook::current().padding;
    const TextStyle s = T::reg(14, textColor());
    const QSizeF t = text_block::measure(text_, s, 1000, 1, false);
    // Rounded up so that a fractional text width does not cost the last letter its room.
    return {int(std::ceil(2 * pad + kIcon + kGap + t.width())),
            int(std::ceil(2 * pad + std::max(t.height(), kIcon)))};
}

QPainterPath PickBox::shape() const {
    return roundPath(rect(), 8);
}

void PickBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame of the theme's input fields, as a field enabled or disabled with the box.
    const FieldLook look = FieldLook::current();
    // A pen is centred on its path, so the frame moves in by half the border, 0.5 for a width of
    // 1, to keep the whole stroke inside the widget.
    const double half = look.borderWidth / 2;
    const QPainterPath frame = roundPath(QRectF(rect()).adjusted(half, half, -half, -half), look.radius);
    p.fillPath(frame, look.fill);
    p.strokePath(frame, QPen(enabled_ ? look.border : look.borderDisabled, look.borderWidth));
    paintHighlight(p);

    const double pad = look.padding;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const TextStyle s = T::reg(14, textColor());
    const double tw = text_block::naturalWidth(text_, s);
    const double W = width(), H = height();
    const double iconStart = pad, textStart = pad + kIcon + kGap;
    // Long text is limited to the room before the end padding; the outer max stops a very narrow
    // box from giving a negative width.
    const double textW = std::max(0.0, std::min(tw, W - textStart - pad));
    // Mirrored by hand: with W = 200 and pad = 10 the icon starts at 10, or at 174 when right to
    // left.
    const QRectF icon(rtl ? W - iconStart - kIcon : iconStart, (H - kIcon) / 2, kIcon, kIcon);
    const QRectF text(rtl ? W - textStart - textW : textStart, 0, textW, H);
    glyph::paint(p, icon, icon_, kIcon, iconColor());
    text_block::paint(p, text, text_, s, 1, false, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight);
}
