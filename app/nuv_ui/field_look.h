#pragma once
// How text fields and drop-downs are framed: the application's theme of input fields.
#include <QColor>
#include <functional>

#include "app_export.h"
#include "nuv_ui/text_styles.h"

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

    // The look in force: from the application's theme once it has installed one, else the toolkit's palette.
    static FieldLook current();
    static void setSource(std::function<FieldLook()> source);
};
