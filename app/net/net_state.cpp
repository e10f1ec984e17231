/*
 * Holds two process-wide facts about the server and tells listeners when either changes; both
 * setters compare first and share one notifier.
 */
#include "net/net_state.h"

namespace {

std::optional<bool>& value() {
    static std::optional<bool> online;
    return online;
}

bool& silence() {
    static bool silent = false;
    return silent;
}

}  // namespace

std::optional<bool> NetState::online() {
    return value();
}

void NetState::set(std::optional<bool> next) {
    // "Nothing known" differs from false, so going from one to the other notifies too.
    if (value() == next) return;
    value() = next;
    changed()->notify();
}

bool NetState::silent() {
    return silence();
}

void NetState::setSilent(bool next) {
    if (silence() == next) return;
    silence() = next;
    changed()->notify();
}

Notifier* NetState::changed() {
    // Never deleted, so it stays valid until the process ends.
    static auto* notifier = new Notifier();
    return notifier;
}
