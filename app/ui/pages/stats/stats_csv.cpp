/*
 * Writes CSV text to a file on a worker thread and then opens its folder, with two process-wide
 * settings that can redirect the target folder and the showing step. save() yields the path that
 * show() takes. An unset setting means the default behaviour.
 */
#include "ui/pages/stats/stats_csv.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "core/async/on_worker.h"
#include "core/env/new_file.h"

namespace stats_csv {

namespace {

std::optional<QString>& statsCsvFolderSet() {
    static std::optional<QString> set;
    return set;
}

std::function<void(const QString&)>& statsCsvShower() {
    static std::function<void(const QString&)> shower;
    return shower;
}

}  // namespace

QString folder() {
    if (statsCsvFolderSet()) return *statsCsvFolderSet();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/NUV Clinic");
}

void setFolder(std::optional<QString> folder) {
    statsCsvFolderSet() = std::move(folder);
}

QCoro::Task<QString> save(QString name, QString csv) {
    // The folder is read before the work is handed over, so the worker never touches the shared
    // setting and a later setFolder() does not move this file.
    const QString dir = folder();
    auto writing = onWorker([dir, name, csv]() -> QString {
        return new_file::write(dir, name, (QString(QChar(0xFEFF)) + csv).toUtf8());
    });
    co_return co_await writing;
}

void show(const QString& path) {
    if (statsCsvShower()) {
        statsCsvShower()(path);
        return;
    }
    // Opens the directory that holds the file, not the file itself.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void setShower(std::function<void(const QString&)> shower) {
    statsCsvShower() = std::move(shower);
}

}  // namespace stats_csv
