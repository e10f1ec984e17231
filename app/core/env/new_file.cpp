/*
 * Turns free text into a piece of a file name, and saves bytes as a new file under the first free
 * name in a folder. The two functions are independent: `write` uses the name it is given as it
 * stands, so text typed by a user goes through `namePart` first. No state is kept between calls;
 * the file system alone decides which names are taken.
 */
#include "core/env/new_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace new_file {

namespace {

constexpr qsizetype kNamePartMax = 60;
// Enough for any one folder a user fills by hand; past it something is wrong with the folder.
constexpr int kNewFileTries = 10000;

// Attempt 1 is the plain name. Later ones put the number before the last dot: "scan.pdf" with 3
// gives "scan-3.pdf". A dot in first place starts no extension, so ".notes" gives ".notes-2".
QString newFileCandidate(const QString& name, int n) {
    if (n == 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral("-") + QString::number(n);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

}  // namespace

QString namePart(const QString& text) {
    QString out;
    const QString t = text.trimmed();
    out.reserve(t.size());
    for (const QChar c : t) {
        if (out.size() >= kNamePartMax) break;
        out += c.isLetterOrNumber() || c.isMark() || c == u'-' || c == u'_' ? c : QChar(u'_');
    }
    return out;
}

QString write(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (!QDir().mkpath(folder))
        throw std::runtime_error("the folder " + folder.toStdString() + " cannot be made");
    for (int n = 1; n <= kNewFileTries; ++n) {
        const QString path = QDir(folder).filePath(newFileCandidate(name, n));
        QFile file(path);
        // NewOnly makes the test and the creation one step: a file made meanwhile is never opened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another number. When nothing stands at the path, the
            // folder itself refuses, and further names would fail alike.
            if (QFileInfo::exists(path)) continue;
            throw std::runtime_error("the file " + path.toStdString() +
                                     " cannot be made: " + file.errorString().toStdString());
        }
        // The flush brings out a failure, such as a full disk, while it can still be reported;
        // `close` returns nothing.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Read before closing and removing, which can reset the error text.
            const std::string why = file.errorString().toStdString();
            file.close();
            file.remove();
            throw std::runtime_error("the file " + path.toStdString() + " cannot be written: " + why);
        }
        file.close();
        return path;
    }
    throw std::runtime_error("no free name for " + name.toStdString() + " in " + folder.toStdString());
}

}  // namespace new_file
