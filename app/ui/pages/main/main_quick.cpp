#include "ui/pages/main/main_quick.h"

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "ui/quick/quick_mode.h"

namespace main_quick {

Notifier* changed() {
    static Notifier* notifier = new Notifier;
    return notifier;
}

Notifier* flowsChanged() {
    static Notifier* notifier = new Notifier;
    return notifier;
}

QCoro::Task<> load() {
    co_return;
}

bool ready() {
    return true;
}

bool on() {
    return L::quick();
}

QCoro::Task<> set(bool turnOn) {
    QuickMode::applyClinic(turnOn);
    changed()->notify();
    co_return;
}

QString switchLabel() {
    return L::t(on() ? QStringLiteral("qk.toFull") : QStringLiteral("qk.toQuick"));
}

bool wasQuick() {
    return false;
}

QCoro::Task<> noteSeen() {
    changed()->notify();
    co_return;
}

bool quickVisits() {
    const MedEssentials& med = AppSession::med();
    return on() && med.medical() && !med.isStaff() && med.canTreat;
}

}  // namespace main_quick
