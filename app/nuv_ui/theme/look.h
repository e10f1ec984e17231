#pragma once
// The size class of the window: narrow below 600 logical pixels.
#include <QWidget>

#include "app_export.h"

namespace look {
constexpr double kNarrowBelow = 600;
NUV_APP_EXPORT bool isNarrowWidth(double width);
// Asks about the window that holds the widget.
NUV_APP_EXPORT bool isNarrow(const QWidget* context);
}  // namespace look
