/*
 * Turns the two ways a server step can fail, a thrown error or a reply that declines, into text
 * for the user.
 */
#include "ui/pages/admin/admin_step.h"

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "sync/failure_kind.h"

namespace admin_step {

bool isNetwork(std::exception_ptr error) {
    return failureKindOf(error) == FailureKind::Network;
}

QString failureText(std::exception_ptr error, const QString& netKey) {
    if (isNetwork(error)) return L::t(netKey);
    return Crash::describe(error);
}

// A missing message and an empty one are treated alike: both give the translated fallback.
QString refusalText(const Js& reply, const QString& fallbackKey) {
    const QString message = reply.message().value_or(QString());
    return message.isEmpty() ? L::t(fallbackKey) : message;
}

bool accepted(const Js& reply) {
    return reply.b(QStringLiteral("ok"));
}

}  // namespace admin_step
