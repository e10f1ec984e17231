/*
 * Loads the application library from the program's own folder, finds its entry by name and runs it
 * with the host's context, stopping at the first step that fails.
 */
#include "app_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QString AppLoader::libraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
}

bool AppLoader::start(nuv::HostContext& context, QString* error) {
    static QLibrary library;  // stays loaded for the life of the process
    library.setFileName(libraryPath());
    if (!library.load()) {
        if (error) *error = library.errorString();
        return false;
    }
    using Entry = void (*)(nuv::HostContext*);
    // The plain name resolves only if the library exports it with C linkage.
    auto entry = reinterpret_cast<Entry>(library.resolve("nuv_app_main"));
    if (!entry) {
        if (error) *error = QStringLiteral("entry nuv_app_main not found");
        return false;
    }
    entry(&context);
    return true;
}
