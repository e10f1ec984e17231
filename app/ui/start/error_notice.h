#pragma once
// A short notice at the bottom of the window that an unexpected error happened; at most one per 10 s.
#include <QDateTime>
#include <exception>
#include <functional>

#include "app_export.h"

class NUV_APP_EXPORT ErrorNotice {
  public:
    static void show(std::exception_ptr error);
    // Whether the error (or the error it wraps) comes from the database engine.
    static bool concernsDatabase(std::exception_ptr error);
    // Opens the data repair dialog for a database error; filled by the data repair screen.
    static void setRepairAction(std::function<void(std::exception_ptr)> action);
    static bool canRepair();
    static void openRepair(std::exception_ptr error);
    static QDateTime lastShown();
    static void resetForTests();
};
