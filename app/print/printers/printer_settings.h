#pragma once
// The device's printer settings, read from the preferences store.
#include <QCoro/QCoroTask>

#include "app_export.h"

class Prefs;

class NUV_APP_EXPORT PrinterSettings {
  public:
    // Opens and keeps the preferences store; fails only when the store fails.
    static QCoro::Task<> load();
    static Prefs* store();
};
