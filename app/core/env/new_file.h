#pragma once
// Files the user keeps (saved PDFs, exported CSVs): written under a name of their own, never over
// another file.
#include <QByteArray>
#include <QString>

#include "app_export.h"

namespace new_file {

// Text made fit to stand in a file name: letters and digits of every script, "-" and "_" kept; path
// separators, blanks and every other character as "_"; at most 60 characters. A patient's name can
// neither leave the folder nor name a device.
NUV_APP_EXPORT QString namePart(const QString& text);

// Writes the bytes to a new file in the folder (made with its parents when missing) under `name`, or,
// when that is taken, under the name with "-2", "-3", … before its extension; an existing file is
// never replaced. Gives the path written. Throws std::runtime_error when the folder or the file
// cannot be made or written; a file left half-written is removed. Any thread.
NUV_APP_EXPORT QString write(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace new_file
