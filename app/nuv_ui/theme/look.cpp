/*
 * Exactly 600 is not narrow, and neither is a null widget.
 */
#include "nuv_ui/theme/look.h"

bool look::isNarrowWidth(double width) {
    return width < kNarrowBelow;
}

bool look::isNarrow(const QWidget* context) {
    return context && isNarrowWidth(context->window()->width());
}
