/*
 * Turns logged exchanges into text for display. byPath() sums them per path and ranks the paths by
 * time spent; rawLine() writes a single exchange, with its time from hms().
 */
#include "ui/pages/logs/net_log_lines.h"

#include <QHash>
#include <algorithm>

namespace net_log_lines {

namespace {

// Running totals for one path. A record is made only when an entry is at hand, so n is at least 1
// when byPath() divides by it.
struct PathSums {
    QString path;
    long long n = 0, ttfb = 0, ttfbMax = 0, xfer = 0, chars = 0, fails = 0;
};

}  // namespace

// `at` maps a path to its index in `sums`, not to a pointer, because appending may move the
// records. The index is taken from the size before the append, so it is that of the new record.
QList<PathBlock> byPath(const QList<NetLogEntry>& entries) {
    QList<PathSums> sums;
    QHash<QString, qsizetype> at;
    for (const NetLogEntry& e : entries) {
        auto found = at.constFind(e.path);
        if (found == at.constEnd()) {
            found = at.insert(e.path, sums.size());
            sums.append(PathSums{e.path});
        }
        PathSums& s = sums[*found];
        ++s.n;
        s.ttfb += e.ttfbMs;
        s.ttfbMax = std::max(s.ttfbMax, e.ttfbMs);
        s.xfer += e.xferMs;
        s.chars += e.chars;
        s.fails += e.fail ? 1 : 0;
    }
    QList<PathBlock> blocks;
    for (const PathSums& s : sums) {
        // The averages are whole-number divisions: ttfb of 100 and 201 ms give 301 / 2 = 150. The
        // path stays out of this string, so a "%1" in it cannot disturb the arguments.
        QString figures = QStringLiteral("n=%1 · ttfb %2ms (max %3) · xfer %4ms · %5 KB")
                              .arg(s.n)
                              .arg(s.ttfb / s.n)
                              .arg(s.ttfbMax)
                              .arg(s.xfer / s.n)
                              .arg(NetLog::kiloBytes(s.chars));
        if (s.fails > 0) figures += QStringLiteral(" · FAIL %1").arg(s.fails);
        blocks.append(PathBlock{s.path, figures, s.ttfb + s.xfer});
    }
    // Ranked by total, not average: ten exchanges of 50 ms (500) come before one of 300. The
    // stable sort keeps first-seen order for ties.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const PathBlock& a, const PathBlock& b) { return a.totalMs > b.totalMs; });
    return blocks;
}

QString hms(const QDateTime& at) {
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}

// A failed exchange shows FAIL in place of its status number. An error text that is present but
// empty adds no second line.
QString rawLine(const NetLogEntry& entry) {
    // Joined piece by piece: a path or error text may itself hold "%1".
    QString line = hms(entry.at) + QLatin1Char(' ') + entry.path + QLatin1Char(' ') +
                   (entry.fail ? QStringLiteral("FAIL") : QString::number(entry.status)) +
                   QStringLiteral(" · ttfb ") + QString::number(entry.ttfbMs) + QStringLiteral(" · xfer ") +
                   QString::number(entry.xferMs) + QStringLiteral(" · ") + NetLog::kiloBytes(entry.chars) +
                   QStringLiteral("KB");
    if (entry.err && !entry.err->isEmpty()) line += QStringLiteral("\n    ") + *entry.err;
    return line;
}

}  // namespace net_log_lines
