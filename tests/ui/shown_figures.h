#pragma once
// Reads a figure back from a screen: the kit text that shows it, laid out as that text is painted,
// gives the figure's characters from left to right, to compare with the order it was entered in.
#include <QString>
#include <QWidget>

#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/visual_order.h"

namespace shown_figures {

// The figure as the first kit text or chip shown under `root` holding it shows it, from left to
// right; "<not shown>" when no visible text holds it.
inline QString readBack(QWidget* root, const QString& figure) {
    if (!root) return QStringLiteral("<not shown>");
    for (KitText* t : root->findChildren<KitText*>()) {
        if (!t->isVisibleTo(root) || !t->text().contains(figure)) continue;
        return visual_order::figureAsShown(t->text(), figure, t->direction(), t->style().font());
    }
    for (ChipFace* c : root->findChildren<ChipFace*>()) {
        if (!c->isVisibleTo(root) || !c->text().contains(figure)) continue;
        return visual_order::figureAsShown(c->text(), figure, c->layoutDirection(), c->look().text.font());
    }
    return QStringLiteral("<not shown>");
}

}  // namespace shown_figures
