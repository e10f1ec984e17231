/*
 * Describes a chip stripped down to its dot and text: with no padding and a transparent fill,
 * nothing of the chip's body shows.
 */
#include "nuv_ui/charts/legend_dot.h"

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

LegendDot::LegendDot(QColor color, QString label, QWidget* parent)
    : ChipFace(std::move(label), parent), color_(color) {}

ChipLook LegendDot::look() const {
    ChipLook l;
    l.radius = 0;
    l.padX = 0;
    l.padY = 0;
    l.fill = Qt::transparent;
    l.dot = color_;
    l.dotGap = 6;
    l.text = T::reg(12, argb(NuvTheme::current().ink2));
    return l;
}
