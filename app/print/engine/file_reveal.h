#pragma once
// Shows a saved file to the user: its folder opened in the desktop's file manager.
#include <QString>

#include "app_export.h"

namespace file_reveal {

// Opens the folder that holds `filePath` through the desktop's URL handling (no shell, no command line
// built from the path); false when the file does not exist or nothing could open its folder.
NUV_APP_EXPORT bool showInFolder(const QString& filePath);

}  // namespace file_reveal
