#include "core/env/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {
QString& cached() {
    static QString path;
    return path;
}
}  // namespace

QString AppPaths::dataNow() {
    if (!cached().isEmpty()) return cached();
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (!qEnvironmentVariableIsSet("LOCALAPPDATA"))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString maker = QDir(base).filePath(QStringLiteral("Tarvex Works"));
    const QString path = QDir(maker).filePath(QStringLiteral("Clinic"));
    if (!QDir().mkpath(path)) throw std::runtime_error("cannot create the data folder");
    // Patient data, keys and logs live here: readable by this user only, and the maker's folder
    // above it does not even show what it holds.
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(maker, ownerOnly);
    QFile::setPermissions(path, ownerOnly);
    cached() = QDir::toNativeSeparators(path);
    return cached();
}

QCoro::Task<QString> AppPaths::data() {
    co_return dataNow();
}

QCoro::Task<QString> AppPaths::openTemp() {
    auto resolving = data();
    const QString d = co_await resolving;
    co_return QDir(d).filePath(QStringLiteral("open-tmp"));
}

void AppPaths::forget() {
    cached().clear();
}
