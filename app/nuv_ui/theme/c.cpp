/*
 * Gives painting code the colours of the theme in force. Surface, text and accent colours come
 * from the palette through `p`, while those that carry a meaning come through `m`, which picks a
 * light or a dark set. Nothing is cached here, so a colour kept by a caller does not follow a
 * change of palette. Each value passes through `argb`, which keeps its alpha.
 */
#include "nuv_ui/theme/c.h"

#include "nuv_ui/theme/nuv_theme.h"

namespace {
const NuvPalette& p() {
    return NuvTheme::current();
}
}  // namespace

QColor C::bg() {
    return argb(p().bg);
}
QColor C::coat() {
    return argb(p().coat);
}
QColor C::coatShade() {
    return argb(p().coatShade);
}
QColor C::line() {
    return argb(p().line);
}
QColor C::lineStrong() {
    return argb(p().lineStrong);
}
QColor C::lineSoft() {
    return argb(p().lineSoft);
}
QColor C::ink() {
    return argb(p().ink);
}
QColor C::muted() {
    return argb(p().muted);
}
QColor C::title() {
    return argb(p().title);
}
QColor C::accent() {
    return argb(p().accent);
}
QColor C::accentDeep() {
    return argb(p().accentDeep);
}
QColor C::accentSoft() {
    return argb(p().accentSoft);
}
QColor C::deep() {
    return argb(p().deep);
}
QColor C::deeper() {
    return argb(p().deeper);
}
QColor C::onDeep() {
    return argb(p().onDeep);
}
QColor C::onDeepMuted() {
    return argb(p().onDeepMuted);
}
QColor C::onDeepFill() {
    return argb(p().onDeepFill);
}
QColor C::bandLine() {
    return argb(p().bandLine);
}
QColor C::onAccent() {
    return argb(p().onAccent);
}
QColor C::bandChip() {
    return argb(p().bandChip);
}
QColor C::onBandChip() {
    // The palette may leave this colour unset; `accentDeep` then stands in.
    return argb(p().onBandChip.value_or(p().accentDeep));
}
QColor C::toast() {
    // A dark palette gets a fixed opaque colour in place of its ink; a light one uses the ink
    // itself.
    return argb(p().dark ? 0xFF2E3F3C : p().ink);
}

// Only the palette's `dark` flag decides, so all light palettes share one set of meanings and all
// dark ones the other.
const NuvMeaning& C::m() {
    return p().dark ? NuvMeaning::dark() : NuvMeaning::light();
}
QColor C::success() {
    return argb(m().success);
}
QColor C::successSoft() {
    return argb(m().successSoft);
}
QColor C::danger() {
    return argb(m().danger);
}
QColor C::dangerSoft() {
    return argb(m().dangerSoft);
}
QColor C::amber() {
    return argb(m().amber);
}
QColor C::amberSoft() {
    return argb(m().amberSoft);
}
QColor C::inactive() {
    return argb(m().inactive);
}
QColor C::inactiveSoft() {
    return argb(m().inactiveSoft);
}
QColor C::errorText() {
    return argb(m().errorText);
}
QColor C::okText() {
    return argb(m().okText);
}
QColor C::okFill() {
    return argb(m().okFill);
}
QColor C::highText() {
    return argb(m().highText);
}
QColor C::highFill() {
    return argb(m().highFill);
}
QColor C::highMark() {
    return argb(m().highMark);
}
QColor C::critText() {
    return argb(m().critText);
}
QColor C::critFill() {
    return argb(m().critFill);
}

// `tone` and `mean` take a colour from outside the palette and let the current palette adapt it;
// `PicColors::of` sends its list entries through `mean`.
QColor C::tone(QRgb v) {
    return argb(p().tone(v));
}
QColor C::mean(QRgb v) {
    return argb(p().mean(v));
}
