#pragma once
// Uncaught failures of the application's own asynchronous work, and the hook that receives them.
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT Uncaught {
  public:
    using Handler = std::function<void(std::exception_ptr)>;
    static void setHandler(Handler handler);
    static void report(std::exception_ptr error);
    // Runs a task without waiting for it; a failure goes to the handler.
    static void spawn(QCoro::Task<> task);
};
