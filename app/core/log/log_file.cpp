/*
 * Appends text to a log file and, when the file has already outgrown the limit, first rewrites it
 * with its newer part. The size is tested before the write, so the newest text is never cut, and a
 * file may stay over the limit until the next call trims it.
 */
#include "core/log/log_file.h"

#include <QFile>
#include <QList>

QByteArray LogFile::newerHalf(const QByteArray& content, Cut cut) {
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    // Rounds down, so the middle line stays: of 5 lines, from is 2 and the last 3 are kept.
    qsizetype from = lines.size() / 2;
    // If no entry starts in the newer half, from reaches the end and the result is empty.
    if (cut == Cut::Entries) {
        // An entry starts with "[" right after a blank line (or at the top of the file).
        while (from < lines.size() &&
               !(lines[from].startsWith('[') && (from == 0 || lines[from - 1].isEmpty())))
            ++from;
    }
    QByteArray out;
    for (qsizetype i = from; i < lines.size(); ++i) {
        out += lines[i];
        out += '\n';
    }
    return out;
}

bool LogFile::append(const QString& path, const QByteArray& text, Cut cut) {
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(path);
    if (f.exists() && f.size() > limit) {
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray kept = newerHalf(f.readAll(), cut);
        f.close();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(kept);
        f.close();
    }
    const bool existed = f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    if (!existed || f.permissions() != ownerOnly) f.setPermissions(ownerOnly);
    const bool ok = f.write(text) == text.size();
    f.flush();
    return ok;
}
