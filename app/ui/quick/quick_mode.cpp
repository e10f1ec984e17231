#include "ui/quick/quick_mode.h"

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"

namespace {
bool clinicApplied = false;
}

bool QuickMode::clinicLoaded() {
    return clinicApplied;
}

void QuickMode::applyClinic(bool on) {
    clinicApplied = true;
    L::setQuick(on);
}

QCoro::Task<> QuickMode::loadDevice() {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    if (clinicApplied) co_return;
    L::setQuick(prefs->getBool(QStringLiteral("mode.device")).value_or(false));
}
