/*
 * Builds a tinted one-row card with a glyph, a text that takes the spare width and, if a callback
 * was given, a close button that runs it. The callback is stored, so each build can decide afresh
 * whether the button belongs there.
 */
#include "ui/pages/mode/mode_note.h"

#include <QHBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"

ModeNote::ModeNote(std::function<void()> onClose, QWidget* parent)
    : BuiltWidget(parent), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("modeNote"));
    rebuild();
}

QWidget* ModeNote::build() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new GlyphBox(kNoteGlyph, 20, [] { return Cat::of(3); }), 0, Qt::AlignVCenter);
    auto* text = new KitText(L::t(QStringLiteral("qk.renamed")), [] { return T::semi(13.5); });
    text->setObjectName(QStringLiteral("modeNoteText"));
    line->addWidget(text, 1);
    // An empty std::function tests false here; the mode page passes none, so its note ends with
    // the text.
    if (onClose_) {
        auto* close = new IconBtn(kCloseGlyph, onClose_);
        close->setObjectName(QStringLiteral("modeNoteClose"));
        close->setTip(L::t(QStringLiteral("close")));
        // Evaluated during the build, unlike the glyph's colour above, which is handed over as a
        // function.
        close->setColor(Cat::of(3));
        line->addWidget(close, 0, Qt::AlignVCenter);
    }
    CoatCardOptions look;
    look.fill = Cat::soft(3);
    look.border = Cat::soft(3);
    look.radius = 14;
    look.shadow = false;
    look.padding = QMargins(14, 10, 10, 10);
    return new CoatCard(row, look);
}
