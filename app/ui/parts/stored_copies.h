#pragma once
// The readers a screen's RecordWatch follows its record with: the stored copy of a visit or of a
// patient's file, by the id the screen holds when the read begins.
#include <QString>
#include <functional>

#include "ui/parts/record_watch.h"

namespace stored_copies {

// `id` is asked when each read begins ("" reads nothing); the screen may go while the read runs.
RecordWatch::Reader visit(std::function<QString()> id);
RecordWatch::Reader patient(std::function<QString()> id);

}  // namespace stored_copies
