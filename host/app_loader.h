#pragma once
// Loads the application library from "data" beside the program and starts it.
#include <QString>

#include "host_context.h"

class AppLoader {
  public:
    // The library's path: "data/app.so" in the program's folder.
    static QString libraryPath();
    // Loads the library and calls its entry; false with `error` set when it cannot be loaded.
    static bool start(nuv::HostContext& context, QString* error);
};
