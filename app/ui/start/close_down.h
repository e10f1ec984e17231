#pragma once
// The end of a run: what the program closes before its process ends.
#include <QCoro/QCoroTask>

#include "app_export.h"

namespace close_down {

// Stops the automatic sync, waits for a running cycle (at most its idle wait), then closes the open
// database so its log is folded back into the file. Never throws: a failure is logged. UI thread.
NUV_APP_EXPORT QCoro::Task<> run();

}  // namespace close_down
