#include "core/env/app_assets.h"

#include <dlfcn.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& chosenAssetDir() {
    static QString folder;
    return folder;
}
}  // namespace

QString AppAssets::dir() {
    if (!chosenAssetDir().isEmpty()) return chosenAssetDir();
    // The library may be loaded by a host in another folder: its own place decides, not the program's.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&AppAssets::dir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
            .absoluteDir()
            .filePath(QStringLiteral("assets"));
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
}

QString AppAssets::file(const QString& relative) {
    return QDir(dir()).filePath(relative);
}

void AppAssets::useDir(const QString& folder) {
    chosenAssetDir() = folder;
}
