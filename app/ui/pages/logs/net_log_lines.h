#pragma once
// The network log as the network log screen writes it: the exchanges summed per request path, and one
// line per exchange.
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/log/net_log.h"

namespace net_log_lines {

struct NUV_APP_EXPORT PathBlock {
    QString path;
    QString figures;  // "n=4 · ttfb 210ms (max 530) · xfer 35ms · 12 KB · FAIL 1"
    long long totalMs = 0;
};

// One block per path, by total time (ttfb + xfer), largest first; equal totals keep the order in
// which their paths first occur among `entries` (oldest first).
NUV_APP_EXPORT QList<PathBlock> byPath(const QList<NetLogEntry>& entries);
// "09:05:41 Med/Essentials 200 · ttfb 120 · xfer 30 · 5KB", and the error text on a second line
// indented by four spaces when there is one.
NUV_APP_EXPORT QString rawLine(const NetLogEntry& entry);
// The local time as HH:MM:SS.
NUV_APP_EXPORT QString hms(const QDateTime& at);

}  // namespace net_log_lines
