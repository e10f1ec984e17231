/*
 * Draws a rounded button in one of two colour sets, picked at each paint by whether OnDeep::of()
 * holds for it; taps, focus and the highlight come from KitTap.
 */
#include "nuv_ui/controls/icon_btn.h"

#include <QPainter>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/on_deep.h"

IconBtn::IconBtn(int icon, std::function<void()> onTap, QWidget* parent) : KitTap(parent), icon_(icon) {
    setFixedSize(40, 38);
    setOnTap(std::move(onTap));
    setToolTip(QString());
}

void IconBtn::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

void IconBtn::setIconSize(double size) {
    size_ = size;
    update();
}

void IconBtn::setTip(const QString& tooltip) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

QColor IconBtn::iconColor() const {
    if (!OnDeep::of(this)) return color_.value_or(C::accent());
    // Where OnDeep::of() holds, a colour equal to the accent counts as no choice and gives way to
    // onDeep(); another set colour stays.
    if (color_ && *color_ != C::accent()) return *color_;
    return C::onDeep();
}

QColor IconBtn::fillColor() const {
    return OnDeep::of(this) ? C::onDeepFill() : C::accentSoft();
}

QPainterPath IconBtn::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    return path;
}

void IconBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), fillColor());
    // Laid over the fill but under the glyph, so the icon is not tinted.
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, size_, iconColor());
}
