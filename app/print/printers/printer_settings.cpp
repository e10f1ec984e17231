#include "print/printers/printer_settings.h"

#include "core/env/prefs.h"

namespace {
Prefs* kept = nullptr;
}

QCoro::Task<> PrinterSettings::load() {
    auto gettingPrefs = Prefs::instance();
    kept = co_await gettingPrefs;
}

Prefs* PrinterSettings::store() {
    return kept;
}
