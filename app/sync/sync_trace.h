#pragma once
// The sync service's step log: Arabic lines for the clinic's staff, the last 400 in memory for the
// sync log screen and every one appended to "sync.log" in the data folder for support.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

#include "app_export.h"
#include "core/log/async_context.h"

class NUV_APP_EXPORT SyncTrace {
  public:
    static constexpr int capacity = 400;
    static constexpr int reportFileLines = 200;

    // Adds a line, unless the running work's context is trace-quiet. Never fails; the file append
    // runs after the earlier ones on a writer thread of its own.
    static void line(const QString& text, const AsyncContext* context = nullptr);
    // As `line`, with the form the file keeps: a line that quotes the server (its refusals name
    // patients) is shown as it came and filed with a fixed description in place of the server's words.
    static void line(const QString& shown, const QString& filed, const AsyncContext* context = nullptr);
    // The line `prefix` + the error's description; the file keeps `Crash::filed` of it.
    static void failure(const QString& prefix, std::exception_ptr error,
                        const AsyncContext* context = nullptr);
    // A banner before a cycle or sign-in step.
    static void begin(const QString& title, const AsyncContext* context = nullptr);
    // Empties the memory list and deletes "sync.log"; failures are ignored.
    static QCoro::Task<> clear();
    // The report the sync log screen shows and lets the user copy, passed through the redaction,
    // since it names the server and carries the server's own refusal texts.
    static QCoro::Task<QString> exportText();
    // The memory list, oldest first.
    static QStringList lines();
    // Completes when every append started so far is written.
    static QCoro::Task<> written();
    static QString filePath();
};
