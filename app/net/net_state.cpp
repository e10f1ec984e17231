#include "net/net_state.h"

namespace {

std::optional<bool>& value() {
    static std::optional<bool> online;
    return online;
}

}  // namespace

std::optional<bool> NetState::online() {
    return value();
}

void NetState::set(std::optional<bool> next) {
    if (value() == next) return;
    value() = next;
    changed()->notify();
}

Notifier* NetState::changed() {
    static auto* notifier = new Notifier();
    return notifier;
}
