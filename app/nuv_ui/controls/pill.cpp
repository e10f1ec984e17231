/*
 * Describes a pill's look to ChipFace and offers ready-made pills for the dashboard. The factories
 * pass colour functions, not colours, and look() calls them each time it is asked, so a pill picks
 * up the palette in force at that moment. The factories give no parent: the caller has to place
 * the pill in a layout or own it.
 */
#include "nuv_ui/controls/pill.h"

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"

Pill::Pill(QString text, Colour textColor, Colour fill, std::optional<int> icon, std::function<void()> onTap,
           QWidget* parent)
    : ChipFace(std::move(text), parent),
      textColor_(std::move(textColor)),
      fill_(std::move(fill)),
      icon_(icon) {
    setOnTap(std::move(onTap));
}

ChipLook Pill::look() const {
    ChipLook l;
    l.radius = 13;
    l.padX = 10;
    l.padY = 4;
    l.fill = fill_();
    l.icon = icon_;
    l.iconSize = 14;
    l.iconColor = textColor_();
    l.iconGap = 6;
    // The text shares the icon's colour, so textColor_ is called once for both.
    l.text = T::reg(12, l.iconColor);
    return l;
}

namespace {
// An empty key leaves the object name unset.
Pill* keyed(Pill* pill, const QString& key) {
    if (!key.isEmpty()) pill->setObjectName(key);
    return pill;
}
}  // namespace

Pill* dash::plainPill(const QString& text, std::optional<int> icon) {
    return new Pill(
        text, [] { return argb(NuvTheme::current().ink2); }, [] { return C::tone(0xFFEEF2F1); }, icon);
}

Pill* dash::catPill(const QString& text, int cat, std::optional<int> icon, const QString& key) {
    // Captures the category by value, as the function outlives this call.
    auto color = [cat] {
        const QColor c = PicColors::of(cat);
        if (NuvTheme::current().dark) return c;
        // 20 % toward black.
        return QColor::fromRgbF(c.redF() * 0.8f, c.greenF() * 0.8f, c.blueF() * 0.8f, c.alphaF());
    };
    return keyed(new Pill(
                     text, color, [cat] { return Cat::soft(cat); }, icon),
                 key);
}

Pill* dash::highPill(const QString& text, std::optional<int> icon, const QString& key) {
    return keyed(new Pill(text, C::highText, C::highFill, icon), key);
}

Pill* dash::critPill(const QString& text, std::optional<int> icon, const QString& key) {
    return keyed(new Pill(text, C::critText, C::critFill, icon), key);
}

Pill* dash::okPill(const QString& text) {
    return new Pill(text, C::okText, C::okFill, glyph::kTick);
}
