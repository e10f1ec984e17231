#pragma once
// How the pending operations screen orders and words the outbox entries.
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/local/pending_op.h"

namespace pending_order {

// Refused by the server at least once: tried, or holding a last error that is not blank.
NUV_APP_EXPORT bool rejected(const PendingOp& op);
// Rejected entries first; within each group the newest (highest id) first.
NUV_APP_EXPORT QList<PendingOp> sorted(QList<PendingOp> ops);
// The display name of the entry's kind; an unknown kind as it is stored.
NUV_APP_EXPORT QString typeName(const PendingOp& op);
// The last error as shown: an HTML error page of a server or proxy becomes the server-fault text.
NUV_APP_EXPORT QString reasonText(const QString& lastError);

}  // namespace pending_order
