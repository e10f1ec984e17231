#pragma once
// How text fields and drop-downs are framed: the theme of input fields, made from the current palette.
#include <QColor>

#include "app_export.h"
#include "nuv_ui/theme/text_styles.h"

struct NUV_APP_EXPORT FieldLook {
    QColor fill;
    QColor border;  // enabled
    QColor borderDisabled;
    QColor borderFocused;
    double borderWidth = 1;
    double focusedWidth = 1.5;
    double radius = 8;
    int padding = 10;
    TextStyle hint;

    // Filled with coat; borders lineStrong, line when disabled, accent when focused; hint 13 in muted.
    static FieldLook current();
};
