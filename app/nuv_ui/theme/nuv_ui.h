#pragma once
// Kit-wide settings that the application supplies.
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT NuvUi {
  public:
    // Whether the interface reads right to left; true until the application installs its own test.
    static bool isRtl();
    static void setIsRtl(std::function<bool()> test);
};
