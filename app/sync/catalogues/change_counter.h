#pragma once
// The change notice of a store that screens redraw from: an integer that starts at 0 and is raised
// by one at every change, notifying the listeners of `changed`. UI thread.
#include "app_export.h"
#include "core/env/notifier.h"

class NUV_APP_EXPORT ChangeCounter : public Notifier {
  public:
    using Notifier::Notifier;
    int value() const { return value_; }
    void raise() {
        ++value_;
        notify();
    }

  private:
    int value_ = 0;
};
