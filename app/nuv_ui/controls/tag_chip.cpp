/*
 * Builds the chip's look from its stored options and fixed sizes; unset colours, except the dot's,
 * get defaults.
 */
#include "nuv_ui/controls/tag_chip.h"

#include "nuv_ui/theme/c.h"

TagChip::TagChip(QString text, TagChipOptions options, QWidget* parent)
    : ChipFace(std::move(text), parent), o_(std::move(options)) {}

ChipLook TagChip::look() const {
    ChipLook l;
    l.radius = 12;
    l.padX = 11;
    l.padY = 6;
    l.fill = o_.fill.value_or(C::tone(0xFFF5F8F7));
    l.border = o_.border.value_or(C::tone(0xFFE5ECEA));
    l.dot = o_.dot;
    l.icon = o_.icon;
    l.iconSize = 16;
    // An icon without its own colour follows textColor, and is ink only when both are unset.
    l.iconColor = o_.iconColor.value_or(o_.textColor.value_or(C::ink()));
    l.iconGap = 6;
    l.text = T::semi(13, o_.textColor.value_or(C::ink()));
    return l;
}
