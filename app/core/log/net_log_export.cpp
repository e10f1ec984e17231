// The network log's export: the summary, the per-path table, the raw entries and the crash log's tail.
// Kept apart from the log itself, which the failure recorder writes to.
#include <QHash>
#include <algorithm>

#include "core/env/clock.h"
#include "core/env/cloud_server.h"
#include "core/log/crash.h"
#include "core/log/net_log.h"

QCoro::Task<QString> NetLog::exportText(const QString& baseUrl) {
    // One copy serves the whole report, so the summary, the table and the raw list describe the
    // same entries.
    const QList<NetLogEntry> all = snapshot();
    QString out;
    out += QStringLiteral("NUV Clinic NetLog ") +
           Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\n';
    // The text names the kind of server, not its address.
    out += QStringLiteral("Base: ") +
           (baseUrl.toLower().contains(cloud::host()) ? QStringLiteral("cloud") : QStringLiteral("local")) +
           u'\n';
    out += summary(all) + u'\n';
    out += QStringLiteral("\n== By path ==\n");

    struct PathSum {
        QString path;
        long long n = 0, ttfb = 0, ttfbMax = 0, xfer = 0, chars = 0, fails = 0;
    };
    QList<PathSum> sums;
    // Holds positions in sums rather than pointers, because growing the list may move its
    // elements.
    QHash<QString, qsizetype> index;
    for (const auto& e : all) {
        auto it = index.find(e.path);
        if (it == index.end()) {
            // The size before the append is the position the new element gets, so the insert must
            // come before push_back.
            it = index.insert(e.path, sums.size());
            sums.push_back({e.path});
        }
        // This reference holds until the next push_back, which can happen only in a later round of
        // the loop.
        PathSum& s = sums[*it];
        ++s.n;
        s.ttfb += e.ttfbMs;
        s.ttfbMax = std::max(s.ttfbMax, e.ttfbMs);
        s.xfer += e.xferMs;
        s.chars += e.chars;
        s.fails += e.fail ? 1 : 0;
    }
    // Puts the path with the most total time first: 100 ms ttfb plus 50 ms xfer goes before 120
    // plus 10. Equal sums keep the order in which their paths first appeared.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const PathSum& a, const PathSum& b) { return a.ttfb + a.xfer > b.ttfb + b.xfer; });
    // A path gets its element together with its first entry, so n is at least 1 and the divisions
    // have no zero divisor.
    for (const auto& s : sums) {
        out += QStringLiteral("%1  n=%2  ttfb avg %3ms max %4ms  xfer avg %5ms  %6 KB  fails %7\n")
                   .arg(s.path)
                   .arg(s.n)
                   .arg(s.ttfb / s.n)
                   .arg(s.ttfbMax)
                   .arg(s.xfer / s.n)
                   .arg(kiloBytes(s.chars))
                   .arg(s.fails);
    }
    out += QStringLiteral("\n== Raw (newest first) ==\n");
    // The snapshot runs from oldest to newest, hence the reverse iterators.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const auto& e = *it;
        // A failed entry shows FAIL in place of its status number.
        out += e.at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + e.path +
               QStringLiteral("  ") + (e.fail ? QStringLiteral("FAIL") : QString::number(e.status)) +
               QStringLiteral("  ttfb ") + QString::number(e.ttfbMs) + QStringLiteral("ms  xfer ") +
               QString::number(e.xferMs) + QStringLiteral("ms  ") + kiloBytes(e.chars) +
               QStringLiteral(" KB");
        if (e.err && !e.err->isEmpty()) out += QStringLiteral("  ") + *e.err;
        out += u'\n';
    }
    auto readingTail = Crash::tail();
    // The coroutine may suspend here, and baseUrl is a reference whose string may be gone on
    // resumption, so it is read only above.
    const QStringList tail = co_await readingTail;
    if (!tail.isEmpty()) {
        out += QStringLiteral("\n== crash.log (last %1 lines) ==\n").arg(tail.size());
        for (const QString& line : tail) out += line + u'\n';
    }
    co_return out;
}
