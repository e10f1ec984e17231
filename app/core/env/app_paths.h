#pragma once
// The data folder: "Clinic" in "Tarvex Works" under LOCALAPPDATA or the application-support folder.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT AppPaths {
  public:
    // Creates the folder and its parents on first use; later calls return the cached path.
    static QCoro::Task<QString> data();
    // The same, for callers that cannot wait (the folder is created synchronously either way).
    static QString dataNow();
    // The folder of plain copies opened in the system viewer; not created here.
    static QCoro::Task<QString> openTemp();
    // Forgets the cached path (tests that move the data folder).
    static void forget();
};
