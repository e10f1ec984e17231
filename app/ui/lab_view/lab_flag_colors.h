#pragma once
// The colours a lab value's flag is drawn in, from the current palette.
#include <QColor>
#include <QString>
#include <utility>

#include "app_export.h"

namespace lab_view {
// (foreground, background): danger for "HH" and "LL", amber for any other flag, ink on the card
// colour for none.
NUV_APP_EXPORT std::pair<QColor, QColor> labFlagColors(const QString& flag);
}  // namespace lab_view
