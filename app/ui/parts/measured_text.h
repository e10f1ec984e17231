#pragma once
// A text of a painted list, its natural width known within bounds from shared word measures and
// measured whole only for a width the bounds cannot settle. UI thread.
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/word_widths.h"
#include "nuv_ui/theme/text_styles.h"

struct NUV_APP_EXPORT MeasuredText {
    WordWidths::Bounds bounds;
    bool paragraph = true;  // holds no line break
    mutable double natural = -1;

    static MeasuredText of(const QString& text, WordWidths& words);
    // Whether the text stands on one line at the width `w`, as a kit label decides it.
    bool oneLine(const QString& text, const TextStyle& style, double w) const;
    // The text's height wrapped to the width `w`; `line` is the style's line height.
    int height(const QString& text, const TextStyle& style, double line, double w) const;
};
