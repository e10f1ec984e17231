#pragma once
// The one way failures are described, recorded in "crash.log" and the network log, and run.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "app_export.h"
#include "core/log/async_context.h"

class NUV_APP_EXPORT Crash {
  public:
    static constexpr int maxDescribed = 600;
    // The text for the user of any error; "?" for none.
    static QString describe(std::exception_ptr error);
    static QString describe(const std::exception& error);
    // The error's own text form, before redaction and cutting.
    static QString textOf(std::exception_ptr error);
    // The form of the error the log files keep: as `describe`, but an error quoting another party
    // (`OutsideWords`) gives its fixed description instead of its text.
    static QString filed(std::exception_ptr error);
    // Records a failure without waiting; never throws.
    static void log(std::exception_ptr error, const QString& tag, const QString& stack = {},
                    const AsyncContext* context = nullptr);
    // Starts the job without waiting; a failure is recorded under the tag.
    static void run(std::function<QCoro::Task<>()> job, const QString& tag);
    // The last 60 lines of the crash log; empty when it is missing or cannot be read.
    static QCoro::Task<QStringList> tail();
    // Waits until every entry started so far is written (tests and orderly shutdown).
    static void waitForWrites();
    static QString filePath();
};
