#pragma once
// Body codes: "body_" and the code letters of the chosen areas, stored where an icon name would be.
#include <QString>

#include "app_export.h"
#include "nuv_ui/body/body_area.h"

class NUV_APP_EXPORT BodyAreas {
  public:
    static bool isBody(const QString& text);
    // Every area whose letter occurs after the prefix; unknown letters are ignored.
    static BodyAreaSet parse(const QString& text);
    // Empty for an empty set (not a bare prefix).
    static QString code(const BodyAreaSet& areas);
};
