#pragma once
// Appending to the program's log files, which are readable by their user only and bounded in size.
#include <QByteArray>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT LogFile {
  public:
    enum class Cut { Lines, Entries };
    static constexpr qint64 limit = 307200;
    // Before appending, a file larger than `limit` bytes keeps its newer half: the lines from
    // n / 2 on, or, for entry logs, the entries that start in the newer half of its lines.
    static bool append(const QString& path, const QByteArray& text, Cut cut);
    static QByteArray newerHalf(const QByteArray& content, Cut cut);
};
