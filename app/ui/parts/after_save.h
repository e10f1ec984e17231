#pragma once
// What follows every record a screen saves: the pending count, then a background sync unless the
// session is offline. UI thread.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

namespace after_save {

// Completes once the pending count is refreshed; the sync is started, not awaited, and its failure is
// only logged under `tag`.
NUV_APP_EXPORT QCoro::Task<> followUp(QString tag);

}  // namespace after_save
