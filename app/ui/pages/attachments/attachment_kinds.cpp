/*
 * Supplies the fixed list of attachment kinds and turns a kind or a whole attachment into display
 * text, with kind names looked up again at each call.
 */
#include "ui/pages/attachments/attachment_kinds.h"

#include "core/l10n/l10n.h"

const QStringList& attachment_kinds::all() {
    // Built once, on the first call, so the returned reference does not dangle.
    static const QStringList kinds{QStringLiteral("photo"),   QStringLiteral("lab"),
                                   QStringLiteral("xray"),    QStringLiteral("report"),
                                   QStringLiteral("consent"), QStringLiteral("referral"),
                                   QStringLiteral("other")};
    return kinds;
}

QString attachment_kinds::nameOf(const QString& kind) {
    return L::t(QStringLiteral("med.attK.") + kind);
}

QString attachment_kinds::titleOf(const MedAttachment& attachment) {
    return attachment.Caption.isEmpty() ? nameOf(attachment.Kind) : attachment.Caption;
}
