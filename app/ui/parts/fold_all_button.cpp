/*
 * Shows one round button whose glyph, tip and action depend on whether the whole group is open. A
 * tap only calls setAll on the group; the look follows when the group's changed signal rebuilds
 * the button.
 */
#include "ui/parts/fold_all_button.h"

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/round_btn.h"

FoldAllButton::FoldAllButton(FoldGroup* group, QWidget* parent) : BuiltWidget(parent), group_(group) {
    connect(group, &FoldGroup::changed, this, &FoldAllButton::rebuild);
    rebuild();
}

QWidget* FoldAllButton::build() {
    const bool all = group_ && group_->allOpen();
    button_ = new RoundBtn(
        all ? kUnfoldLess : kUnfoldMore,
        [g = group_, all] {
            if (g) g->setAll(!all);
        },
        38, 20);
    button_->setObjectName(QStringLiteral("fold-all"));
    button_->setTip(L::t(all ? QStringLiteral("fold.collapseAll") : QStringLiteral("fold.expandAll")));
    return button_;
}
