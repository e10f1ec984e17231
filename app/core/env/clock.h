#pragma once
// The application's one source of the current time, replaceable by tests.
#include <QDateTime>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT Clock {
  public:
    static QDateTime now();  // local time
    static QDateTime nowUtc();
    // Replaces the time source; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};
