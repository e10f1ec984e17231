#pragma once
// A scroll bar's look made from the few rows (columns, across) where it changes: along its length a
// bar repeats one line of pixels over its groove and another over its slider, and only its arrow
// buttons and the ends of its groove and slider hold anything else. The style draws through a clip
// that lets only those stretches and one line of each gap through, and the lines are copied along
// the gaps: a tall bar costs about what a short one does, with no gradient as long as the page filled.
#include <QImage>

#include "app_export.h"

class QStyle;
class QStyleOptionSlider;
class QWidget;

namespace scroll_bar_rows {

// The bar the option describes, as the style draws it at device pixel ratio `dpr` (whole), on a picture
// without an alpha channel; null when some pixel of it is see-through, as such a look laid on a
// picture first would blend with what lies behind it differently.
NUV_APP_EXPORT QImage picture(const QStyle& style, const QStyleOptionSlider& option, const QWidget* widget,
                              int dpr);

}  // namespace scroll_bar_rows
