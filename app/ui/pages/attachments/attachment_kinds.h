#pragma once
// The kinds of attachment in the order the kind menu offers them, and their names.
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/records/med_attachment.h"

namespace attachment_kinds {
// "photo", "lab", "xray", "report", "consent", "referral", "other".
NUV_APP_EXPORT const QStringList& all();
// The text of "med.attK." and the kind.
NUV_APP_EXPORT QString nameOf(const QString& kind);
// The caption, or the kind's name when the caption is empty.
NUV_APP_EXPORT QString titleOf(const MedAttachment& attachment);
}  // namespace attachment_kinds
