/*
 * Decides which outbox entries count as rejected, puts those first, and turns stored kinds and
 * errors into text for the screen. The functions keep no state between calls apart from a fixed
 * table of kinds.
 */
#include "ui/pages/admin/pending/pending_order.h"

#include <QHash>
#include <algorithm>

#include "core/l10n/l10n.h"

namespace pending_order {

bool rejected(const PendingOp& op) {
    return op.attempts >= 1 || !op.lastError.value_or(QString()).trimmed().isEmpty();
}

QList<PendingOp> sorted(QList<PendingOp> ops) {
    // Ids 3 and 8 untried with 5 rejected come out as 5, 8, 3: the group decides first, the id
    // only within it.
    std::stable_sort(ops.begin(), ops.end(), [](const PendingOp& a, const PendingOp& b) {
        const bool ra = rejected(a), rb = rejected(b);
        if (ra != rb) return ra;
        return a.id > b.id;
    });
    return ops;
}

QString typeName(const PendingOp& op) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("patient"), QStringLiteral("med.kindPatient")}, {QStringLiteral("visit"), QStringLiteral("med.kindVisit")},
        {QStringLiteral("rx"), QStringLiteral("med.kindRx")},           {QStringLiteral("appt"), QStringLiteral("med.kindAppt")},
        {QStringLiteral("bill"), QStringLiteral("med.kindBill")},       {QStringLiteral("pay"), QStringLiteral("med.kindPay")},
        {QStringLiteral("att"), QStringLiteral("med.kindAtt")}};
    const auto key = keys.constFind(op.kind);
    return key == keys.cend() ? op.kind : L::t(*key);
}

QString reasonText(const QString& lastError) {
    // Lowered only for the search, so "<!DOCTYPE HTML>" is recognised too; other errors are
    // returned with their own capitals.
    const QString lower = lastError.toLower();
    if (lower.contains(QLatin1String("<!doctype")) || lower.contains(QLatin1String("<html")))
        return L::t(QStringLiteral("svc.serverFault"));
    return lastError;
}

}  // namespace pending_order
