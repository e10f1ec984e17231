#include "print/printers/printer_settings.h"

#include "core/env/prefs.h"

namespace {
Prefs* kept = nullptr;
}

QCoro::Task<> PrinterSettings::load() {
    kept = co_await Prefs::instance();
}

Prefs* PrinterSettings::store() {
    return kept;
}
