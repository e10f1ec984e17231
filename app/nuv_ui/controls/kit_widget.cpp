/*
 * Turns a rebuild event into a virtual restyle() call, and repaints when the layout direction
 * changes.
 */
#include "nuv_ui/controls/kit_widget.h"

#include "nuv_ui/controls/rebuild.h"

bool KitWidget::event(QEvent* e) {
    if (e->type() == RebuildEvent::kind()) {
        restyle();
        return true;
    }
    if (e->type() == QEvent::LayoutDirectionChange) update();
    return QWidget::event(e);
}

void KitWidget::restyle() {
    updateGeometry();
    update();
}
