#pragma once
// The folder of the files the program ships beside its library: fonts, reference catalogues.
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT AppAssets {
  public:
    // "assets" beside the application library, or the folder given to `useDir`; never created.
    static QString dir();
    // The path of a shipped file, given relative to the assets folder ("ref/icd10.json").
    static QString file(const QString& relative);
    // Points every later look-up at another folder (tests and tools); an empty text goes back to
    // the library's own folder.
    static void useDir(const QString& folder);
};
