#pragma once
// The quick working mode's flag, which also switches the short texts of the localisation.
#include <QCoro/QCoroTask>

#include "app_export.h"

class NUV_APP_EXPORT QuickMode {
  public:
    // At start-up, unless a clinic's setting was applied already: the device flag "mode.device".
    static QCoro::Task<> loadDevice();
    static bool clinicLoaded();
    static void applyClinic(bool on);
};
