#pragma once
// What a print queue's reported state means for a send about to start: a paper problem, offline
// or paused, a printer error, or nothing in the way.
#include <QString>

#include "cups_queue.h"

namespace spool_status {

// "paper", "offline", "error", or an empty text when the queue may take the job. Tested in that
// order, so a stopped queue that is also out of paper reads "paper". Reasons marked "-warning" do
// not stop a job and are not counted.
QString kindOf(const platform::CupsQueue::State& state);

}  // namespace spool_status
