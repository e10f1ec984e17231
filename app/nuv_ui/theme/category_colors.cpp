/*
 * Maps a category's index to its base colour, to the form adapted to the palette and to soft
 * tints. Both `soft` methods share `tint` and differ only in their opacities.
 */
#include "nuv_ui/theme/category_colors.h"

#include <array>

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

constexpr std::array<QRgb, 10> kList{0xFF0E7C70, 0xFF1F6FB2, 0xFF4B57B8, 0xFF7B4BB0, 0xFFB8437E,
                                     0xFFC2372F, 0xFFC3641A, 0xFFA8670F, 0xFF1E8F62, 0xFF4B5E59};

QColor tint(int i, double darkAlpha, double lightAlpha) {
    const NuvPalette& p = NuvTheme::current();
    const QRgb c = PicColors::base(i);
    // Dark palettes mix the colour over their own coat, light ones over plain white whatever their
    // coat is.
    if (p.dark) return argb(colors::blend(colors::withOpacity(c, darkAlpha), p.coat));
    return argb(colors::blend(colors::withOpacity(c, lightAlpha), 0xFFFFFFFF));
}

}  // namespace

QRgb PicColors::base(int i) {
    // The check keeps the array access in bounds: -1 and 10 both give entry 0.
    return kList[(i < 0 || i > 9) ? 0 : i];
}
QColor PicColors::of(int i) {
    return C::mean(base(i));
}
QColor PicColors::soft(int i) {
    return tint(i, 0.2, 0.14);
}
QColor Cat::soft(int i) {
    return tint(i, 0.18, 0.11);
}
