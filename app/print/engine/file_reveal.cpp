/*
 * Opens the folder of a saved file, checking the file itself first because the folder can outlive
 * it.
 */
#include "print/engine/file_reveal.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace file_reveal {

bool showInFolder(const QString& filePath) {
    const QFileInfo file(filePath);
    if (!file.exists()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

}  // namespace file_reveal
