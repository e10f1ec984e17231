#include "ui/pages/stats/stats_csv.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

#include "core/async/on_worker.h"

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
    const QString dir = folder();
    auto writing = onWorker([dir, name, csv]() -> QString {
        if (!QDir().mkpath(dir)) throw std::runtime_error("Cannot create the folder " + dir.toStdString());
        const QString path = QDir(dir).filePath(name);
        // Written to a temporary file and renamed: a failure halfway never leaves half a file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("Cannot write " + path.toStdString());
        const QByteArray bytes = (QString(QChar(0xFEFF)) + csv).toUtf8();
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        return path;
    });
    co_return co_await writing;
}

void show(const QString& path) {
    if (statsCsvShower()) {
        statsCsvShower()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void setShower(std::function<void(const QString&)> shower) {
    statsCsvShower() = std::move(shower);
}

}  // namespace stats_csv
