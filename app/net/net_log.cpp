/*
 * Keeps the latest network requests in memory and turns them into a readable report. Entries enter
 * through add(), which drops the oldest beyond the capacity and filters quiet background traffic;
 * summary() and exportText() work on copies from snapshot(). The entries and the quiet-failure
 * flag are shared by the whole process and have no lock, so the callers must not use them from
 * several threads at once.
 */
#include "net/net_log.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>

#include "core/clock.h"
#include "core/l10n.h"
#include "net/cloud_server.h"
#include "net/crash.h"

namespace {

// Made on first use, so it is ready even for a call during static initialisation.
std::deque<NetLogEntry>& items() {
    static std::deque<NetLogEntry> d;
    return d;
}
bool quietFail = false;

// Rounds to the nearest whole number: 1536 characters give 1.5 + 0.5 = 2, and 500 give 0.
QString kb(long long chars) { return QString::number(static_cast<long long>(std::floor(chars / 1024.0 + 0.5))); }

}  // namespace

// The time is that of construction, not of the later add().
NetLogEntry::NetLogEntry(QString path, bool fail, std::optional<QString> err)
    : at(Clock::now()), path(std::move(path)), fail(fail), err(std::move(err)) {}

// A quiet context logs no successes and only its first failure, until clearQuietFail() is called.
// This keeps a repeating background request from pushing the others out. clear() leaves that flag
// as it is.
void NetLog::add(const NetLogEntry& entry, const AsyncContext* context) {
    if (context && context->netQuiet) {
        if (!entry.fail || quietFail) return;
        quietFail = true;
    }
    items().push_back(entry);
    while (items().size() > capacity) items().pop_front();
}

QList<NetLogEntry> NetLog::snapshot() { return QList<NetLogEntry>(items().begin(), items().end()); }

void NetLog::clear() { items().clear(); }

bool NetLog::quietFailLogged() { return quietFail; }
void NetLog::clearQuietFail() { quietFail = false; }

QString NetLog::summary(const QList<NetLogEntry>& entries) {
    // Returns early, as the averages below divide by the number of entries.
    if (entries.isEmpty()) return L::t(QStringLiteral("net.empty"));
    long long ttfb = 0, ttfbMax = 0, xfer = 0, chars = 0, fails = 0;
    for (const auto& e : entries) {
        ttfb += e.ttfbMs;
        ttfbMax = std::max(ttfbMax, e.ttfbMs);
        xfer += e.xferMs;
        chars += e.chars;
        fails += e.fail ? 1 : 0;
    }
    // The averages are whole numbers cut off downwards: 10 ms over 3 entries shows as 3.
    const long long n = entries.size();
    return QStringLiteral("n=%1  ttfb avg %2ms / max %3ms  xfer avg %4ms  total %5 KB  fails %6")
        .arg(n).arg(ttfb / n).arg(ttfbMax).arg(xfer / n).arg(kb(chars)).arg(fails);
}

// Builds the report from the totals, a table by path, the single entries and the end of the crash
// log.
QCoro::Task<QString> NetLog::exportText(const QString& baseUrl) {
    const QList<NetLogEntry> all = snapshot();
    QString out;
    out += QStringLiteral("NUV Clinic NetLog ") + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\n';
    // Only "cloud" or "local" is written, so the address itself stays out of the report.
    out += QStringLiteral("Base: ") +
           (baseUrl.toLower().contains(cloud::host()) ? QStringLiteral("cloud") : QStringLiteral("local")) + u'\n';
    out += summary(all) + u'\n';
    out += QStringLiteral("\n== By path ==\n");

    struct PathSum {
        QString path;
        long long n = 0, ttfb = 0, ttfbMax = 0, xfer = 0, chars = 0, fails = 0;
    };
    QList<PathSum> sums;
    // Maps a path to its position in sums. A position stays right when the list grows, where a
    // pointer to an element would not.
    QHash<QString, qsizetype> index;
    for (const auto& e : all) {
        auto it = index.find(e.path);
        if (it == index.end()) {
            it = index.insert(e.path, sums.size());
            sums.push_back({e.path});
        }
        PathSum& s = sums[*it];
        ++s.n;
        s.ttfb += e.ttfbMs;
        s.ttfbMax = std::max(s.ttfbMax, e.ttfbMs);
        s.xfer += e.xferMs;
        s.chars += e.chars;
        s.fails += e.fail ? 1 : 0;
    }
    // The paths that cost the most time in total come first; equal ones stay in the order they
    // were first seen.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const PathSum& a, const PathSum& b) { return a.ttfb + a.xfer > b.ttfb + b.xfer; });
    for (const auto& s : sums) {
        out += QStringLiteral("%1  n=%2  ttfb avg %3ms max %4ms  xfer avg %5ms  %6 KB  fails %7\n")
                   .arg(s.path).arg(s.n).arg(s.ttfb / s.n).arg(s.ttfbMax).arg(s.xfer / s.n).arg(kb(s.chars))
                   .arg(s.fails);
    }
    out += QStringLiteral("\n== Raw (newest first) ==\n");
    // New entries are added at the back, so the walk runs backwards.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const auto& e = *it;
        out += e.at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + e.path + QStringLiteral("  ") +
               (e.fail ? QStringLiteral("FAIL") : QString::number(e.status)) + QStringLiteral("  ttfb ") +
               QString::number(e.ttfbMs) + QStringLiteral("ms  xfer ") + QString::number(e.xferMs) +
               QStringLiteral("ms  ") + kb(e.chars) + QStringLiteral(" KB");
        if (e.err && !e.err->isEmpty()) out += QStringLiteral("  ") + *e.err;
        out += u'\n';
    }
    // baseUrl is a reference and is not read after this await, so it need not outlive the
    // suspension.
    const QStringList tail = co_await Crash::tail();
    if (!tail.isEmpty()) {
        out += QStringLiteral("\n== crash.log (last %1 lines) ==\n").arg(tail.size());
        for (const QString& line : tail) out += line + u'\n';
    }
    co_return out;
}
