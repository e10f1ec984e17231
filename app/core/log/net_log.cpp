/*
 * Keeps one process-wide queue of exchanges, drops the oldest above the capacity and turns a list
 * of them into a line of totals. An entry from a quiet context is stored only if it is the first
 * failure since the flag was last reset. Emptying the queue leaves that flag as it is, so
 * clearQuietFail is a separate step.
 */
#include "core/log/net_log.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"

namespace {

std::deque<NetLogEntry>& items() {
    static std::deque<NetLogEntry> d;
    return d;
}
bool quietFail = false;

}  // namespace

NetLogEntry::NetLogEntry(QString path, bool fail, std::optional<QString> err)
    : at(Clock::now()), path(std::move(path)), fail(fail), err(std::move(err)) {}

void NetLog::add(const NetLogEntry& entry, const AsyncContext* context) {
    if (context && context->netQuiet) {
        if (!entry.fail || quietFail) return;
        quietFail = true;
    }
    items().push_back(entry);
    while (items().size() > capacity) items().pop_front();
}

QList<NetLogEntry> NetLog::snapshot() {
    return QList<NetLogEntry>(items().begin(), items().end());
}

void NetLog::clear() {
    items().clear();
}

QString NetLog::kiloBytes(long long chars) {
    // Adding 0.5 before floor rounds to the nearest: 1535 characters give 1 and 1536 give 2.
    return QString::number(static_cast<long long>(std::floor(chars / 1024.0 + 0.5)));
}

bool NetLog::quietFailLogged() {
    return quietFail;
}
void NetLog::clearQuietFail() {
    quietFail = false;
}

QString NetLog::summary(const QList<NetLogEntry>& entries) {
    // This return also keeps n above zero for the averages below, which are integer divisions and
    // drop the fraction.
    if (entries.isEmpty()) return L::t(QStringLiteral("net.empty"));
    long long ttfb = 0, ttfbMax = 0, xfer = 0, chars = 0, fails = 0;
    for (const auto& e : entries) {
        ttfb += e.ttfbMs;
        ttfbMax = std::max(ttfbMax, e.ttfbMs);
        xfer += e.xferMs;
        chars += e.chars;
        fails += e.fail ? 1 : 0;
    }
    const long long n = entries.size();
    return QStringLiteral("n=%1  ttfb avg %2ms / max %3ms  xfer avg %4ms  total %5 KB  fails %6")
        .arg(n)
        .arg(ttfb / n)
        .arg(ttfbMax)
        .arg(xfer / n)
        .arg(kiloBytes(chars))
        .arg(fails);
}
