/*
 * Passes the name to the base chip and describes its appearance in look(), where only the fill is
 * set per chip.
 */
#include "ui/pages/visit/tooth_legend_chip.h"

#include "nuv_ui/theme/c.h"

ToothLegendChip::ToothLegendChip(QString name, QColor fill, QWidget* parent)
    : ChipFace(std::move(name), parent), fill_(fill) {}

ChipLook ToothLegendChip::look() const {
    ChipLook l;
    l.radius = 6;
    l.padX = 7;
    l.padY = 3;
    l.fill = fill_;
    l.border = C::line();
    l.text = T::reg(11, C::ink());
    return l;
}
