#pragma once
// The mark of an error whose text quotes another party, and the form of it the log files keep.
#include <QString>

#include "app_export.h"

// The server's refusals quote patients by name and number: the screen may show such a text, but
// "crash.log" and "sync.log" stay on the disk for support and keep only a fixed description.
class NUV_APP_EXPORT OutsideWords {
  public:
    virtual ~OutsideWords() = default;
    // A fixed description of the error (its status or kind), without the other party's words.
    virtual QString filedText() const = 0;
};
