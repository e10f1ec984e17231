#pragma once
// Lets a page refuse to be closed by its back button (unsaved changes, a question to ask first).
#include <QCoro/QCoroTask>
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT PopGuard {
  public:
    virtual ~PopGuard() = default;
    // Completes with true when the page may close; the page asks its own question meanwhile.
    virtual QCoro::Task<bool> allowPop() = 0;
};

// Pops the page that holds `from` from its navigator, unless the page (a PopGuard) refuses.
// Nothing happens when `from` is not on the top page of a navigator.
NUV_APP_EXPORT QCoro::Task<> maybePop(QWidget* from);
