/*
 * Supplies a chip's appearance from its selected state and tint, while ChipFace is handed the text
 * and the tap handler. The state is fixed at construction, so showing another selection takes a
 * new chip.
 */
#include "ui/pages/quick_visit/quick_chip.h"

#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/ins_wording.h"

QuickChip::QuickChip(QString text, bool selected, std::function<void()> onTap, std::optional<int> icon,
                     Tint tint, QWidget* parent)
    : ChipFace(std::move(text), parent), selected_(selected), icon_(icon), tint_(tint) {
    setOnTap(std::move(onTap));
}

ChipLook QuickChip::look() const {
    ChipLook l;
    l.radius = 16;
    l.padX = 12;
    l.padY = 8;
    l.icon = icon_;
    l.iconSize = 16;
    l.iconGap = 6;
    // A selected payer chip is filled solid blue, so its text and icon switch to the colour meant
    // for accents. The accent tint below uses a pale fill, where dark accent text stays readable.
    if (tint_ == Tint::payer) {
        const QColor blue = ins_wording::blue();
        l.fill = selected_ ? blue : C::coat();
        l.border = selected_ ? blue : C::lineStrong();
        l.iconColor = selected_ ? C::onAccent() : C::muted();
        l.text = T::semi(13, selected_ ? C::onAccent() : C::muted());
    } else {
        l.fill = selected_ ? C::tone(0xFFF3FAF8) : C::coat();
        l.border = selected_ ? C::accent() : C::lineStrong();
        l.iconColor = selected_ ? C::accentDeep() : C::muted();
        l.text = T::semi(13, selected_ ? C::accentDeep() : C::muted());
    }
    return l;
}
