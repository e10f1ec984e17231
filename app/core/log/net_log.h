#pragma once
// In-memory log of the last 300 exchanges with the server and of recorded failures.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/log/async_context.h"

struct NUV_APP_EXPORT NetLogEntry {
    explicit NetLogEntry(QString path, bool fail = false, std::optional<QString> err = std::nullopt);
    QDateTime at;
    QString path;
    int status = 0;
    long long ttfbMs = 0;
    long long xferMs = 0;
    long long chars = 0;
    bool fail = false;
    std::optional<QString> err;
};

class NUV_APP_EXPORT NetLog {
  public:
    static constexpr int capacity = 300;
    static void add(const NetLogEntry& entry, const AsyncContext* context = nullptr);
    static QList<NetLogEntry> snapshot();
    static void clear();
    static QString summary(const QList<NetLogEntry>& entries);
    // In net_log_export.cpp.
    static QCoro::Task<QString> exportText(const QString& baseUrl);
    // Whole kilobytes of a character count, rounded half up.
    static QString kiloBytes(long long chars);
    static bool quietFailLogged();
    static void clearQuietFail();
};
