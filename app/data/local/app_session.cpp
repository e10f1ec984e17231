/*
 * Holds the sign-in state of the running program in one State object and answers questions derived
 * from it. Each setter replaces a single field, with no checks and no notification, so callers
 * keep the combination of flags consistent. Questions about the user, the role and the clinic are
 * worked out afresh on each call, so a new snapshot or scope shows at once.
 */
#include "data/local/app_session.h"

#include "core/l10n/l10n.h"

namespace {

struct State {
    std::optional<Js> snapshot;
    QString scope;
    bool offline = false;
    bool verifying = false;
    bool pendingReg = false;
    bool demo = false;
    MedEssentials med;
    quint64 sessionNo = 0;
};

// A function-local static is built on first use, so no caller can reach it before its
// construction.
State& state() {
    static State s;
    return s;
}

}  // namespace

const std::optional<Js>& AppSession::snapshot() {
    return state().snapshot;
}
void AppSession::setSnapshot(std::optional<Js> snapshot) {
    state().snapshot = std::move(snapshot);
}
quint64 AppSession::sessionNo() {
    return state().sessionNo;
}
QString AppSession::scope() {
    return state().scope;
}
void AppSession::setScope(const QString& scope) {
    state().scope = scope;
}
bool AppSession::offline() {
    return state().offline;
}
void AppSession::setOffline(bool on) {
    state().offline = on;
}
bool AppSession::verifying() {
    return state().verifying;
}
void AppSession::setVerifying(bool on) {
    state().verifying = on;
}
bool AppSession::pendingReg() {
    return state().pendingReg;
}
void AppSession::setPendingReg(bool on) {
    state().pendingReg = on;
}
bool AppSession::demo() {
    return state().demo;
}
void AppSession::setDemo(bool on) {
    state().demo = on;
}
const MedEssentials& AppSession::med() {
    return state().med;
}
void AppSession::setMed(MedEssentials med) {
    state().med = std::move(med);
}

UserInfo AppSession::user() {
    const auto& snap = state().snapshot;
    // Without a snapshot the view wraps a default Js, so callers such as userName need no check of
    // their own.
    if (!snap) return UserInfo();
    const OJson u = (*snap)[QStringLiteral("user")];
    return UserInfo(u.is_object() ? Js(u) : Js());
}

QString AppSession::userName() {
    return user().userName();
}

QString AppSession::userDisplay() {
    const UserInfo u = user();
    const QString name = u.name();
    return name.isEmpty() ? u.userName() : name;
}

bool AppSession::isAdmin() {
    // Either source is enough: the user of the snapshot or the essentials.
    return user().isAdmin() || state().med.admin;
}

bool AppSession::hasSession() {
    const auto& snap = state().snapshot;
    return snap && snap->b(QStringLiteral("ok"));
}

bool AppSession::onlineOnly() {
    return user().workMode() == 1;
}

QString AppSession::clinicScope() {
    // "north:ann" gives "north"; a scope without a colon is returned whole.
    const QString& s = state().scope;
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    return colon < 0 ? s : s.left(colon);
}

std::optional<QString> AppSession::localOnlyReason() {
    // Tested first, so the demo reason wins when both flags are set.
    if (state().demo) return L::t(QStringLiteral("demo.noServer"));
    if (state().pendingReg) return L::t(QStringLiteral("reg.noServerYet"));
    return std::nullopt;
}

void AppSession::clear() {
    State& s = state();
    s.snapshot.reset();
    // Raised even when no snapshot was set, so a number taken before any clear no longer matches.
    ++s.sessionNo;
    s.offline = false;
    s.verifying = false;
    s.pendingReg = false;
    s.demo = false;
    s.med = MedEssentials();
}
