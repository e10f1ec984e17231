/*
 * Turns a screen's need into a translated reason for refusal, or none, by reading the current
 * session at the moment of the call, and builds the panel that shows such a reason.
 */
#include "ui/pages/admin/admin_gate.h"

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/empty_state.h"

namespace admin_gate {

namespace {
constexpr int kLockGlyph = 59543;  // "lock"
}

// The two needs that do not depend on a server session return first. The rest are cumulative:
// local session, then administrator, then clinic state. An administrator of a clinic with state 0
// passes signedIn and admin but is refused for activeAdmin.
std::optional<QString> refusal(AdminNeed need) {
    if (need == AdminNeed::notDemo) {
        if (AppSession::demo()) return L::t(QStringLiteral("demo.noServer"));
        return std::nullopt;
    }
    if (need == AdminNeed::deviceAdmin) {
        if (!AppSession::isAdmin()) return L::t(QStringLiteral("set.adminOnly"));
        return std::nullopt;
    }
    if (auto local = AppSession::localOnlyReason()) return local;
    if (need == AdminNeed::signedIn) return std::nullopt;
    if (!AppSession::isAdmin()) return L::t(QStringLiteral("acc.adminOnly"));
    if (need == AdminNeed::activeAdmin && AppSession::med().clinic.state <= 0)
        return L::t(QStringLiteral("acc.clinicNotActive"));
    return std::nullopt;
}

QWidget* closedPanel(const QString& title, const QString& reason) {
    EmptyStateOptions o;
    o.message = reason;
    auto* panel = new EmptyState(kLockGlyph, 5, title, o);
    panel->setObjectName(QStringLiteral("adminClosed"));
    return panel;
}

}  // namespace admin_gate
