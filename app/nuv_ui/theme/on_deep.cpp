/*
 * Climbs the parent chain, starting above the widget, so it doesn't count itself.
 */
#include "nuv_ui/theme/on_deep.h"

bool OnDeep::of(const QWidget* w) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<const OnDeep*>(p)) return true;
    return false;
}
