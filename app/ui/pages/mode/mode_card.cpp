/*
 * Feeds the kit's mode card from two flags: quick picks the title and hint texts, while selected
 * is handed on unchanged together with the tap callback.
 */
#include "ui/pages/mode/mode_card.h"

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/nuv_mode_card.h"

ModeCard::ModeCard(bool quick, bool selected, std::function<void()> onTap, QWidget* parent)
    : BuiltWidget(parent), quick_(quick), selected_(selected), onTap_(std::move(onTap)) {
    // Comes last, since build() reads the fields set above.
    rebuild();
}

QWidget* ModeCard::build() {
    const QList<NuvModeCard::Item> items{
        {kWalkInGlyph, 2}, {kBookGlyph, 0}, {kReferGlyph, 3}, {kPayGlyph, 8}};
    return new NuvModeCard(
        quick_, selected_, onTap_, L::t(quick_ ? QStringLiteral("qk.mode") : QStringLiteral("qk.full")),
        L::t(quick_ ? QStringLiteral("qk.quickHint") : QStringLiteral("qk.fullHint")), items);
}
