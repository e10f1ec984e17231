/*
 * Supplies a tappable chip's measures and theme colours. The base class asks look() each time it
 * measures or paints, so colours are read afresh and none are stored here.
 */
#include "nuv_ui/controls/chip_btn.h"

#include "nuv_ui/theme/c.h"

ChipBtn::ChipBtn(QString label, std::function<void()> onTap, std::optional<int> icon, QWidget* parent)
    : ChipFace(std::move(label), parent), icon_(icon) {
    setOnTap(std::move(onTap));
}

ChipLook ChipBtn::look() const {
    ChipLook l;
    l.radius = 14;
    l.padX = 11;
    l.padY = 6;
    l.fill = C::accentSoft();
    l.icon = icon_;
    l.iconSize = 16;
    l.iconColor = C::accent();
    l.iconGap = 5;
    l.text = T::semi(12.5, C::accentDeep());
    return l;
}
