#pragma once
// Awaiting a job for at most a given time: the job goes on by itself after the time is up, and its
// failure is dropped. For steps whose outcome does not matter beyond a point (a last sync, a logout).
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

#include "app_export.h"

// True when the job ended (successfully or not) within the limit.
NUV_APP_EXPORT QCoro::Task<bool> boundedWait(std::function<QCoro::Task<>()> job,
                                             std::chrono::milliseconds limit);
