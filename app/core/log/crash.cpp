/*
 * Turns exceptions into text and records them without letting a failure of the recording reach the
 * caller. An error is formatted on the calling thread, then queued for the crash file and added to
 * the network log. Detached jobs that throw end in the same path. Reading the tail does not wait
 * for queued entries, so a caller that needs the newest ones must wait for the writes first.
 */
#include "core/log/crash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>
#include <optional>

#include "core/async/on_worker.h"
#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "core/log/log_file.h"
#include "core/log/net_log.h"
#include "core/log/outside_words.h"
#include "core/log/safe_text.h"

namespace {

// One writer thread keeps appends and the size check from overlapping.
QThreadPool& writer() {
    // The pool is never deleted, so it is still there for entries logged while statics are being
    // destroyed. The negative expiry keeps its thread alive between entries.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// The fixed description of an error that quotes another party; none for any other.
std::optional<QString> crashOutsideFiled(std::exception_ptr error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const OutsideWords& quoting) {
        return quoting.filedText();
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

// Follows the data folder, which keeps its own path once made (tests that move it move the log too).
QString Crash::filePath() {
    return QDir(AppPaths::dataNow()).filePath(QStringLiteral("crash.log"));
}

QString Crash::textOf(std::exception_ptr error) {
    if (!error) return QStringLiteral("?");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The server's errors give their user text as UTF-8 here too.
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString Crash::describe(std::exception_ptr error) {
    if (!error) return QStringLiteral("?");
    QString text = SafeText::clean(textOf(error));
    if (text.size() > maxDescribed) text.truncate(maxDescribed);
    return text;
}

QString Crash::describe(const std::exception& error) {
    QString text = SafeText::clean(QString::fromUtf8(error.what()));
    if (text.size() > maxDescribed) text.truncate(maxDescribed);
    return text;
}

QString Crash::filed(std::exception_ptr error) {
    return crashOutsideFiled(error).value_or(describe(error));
}

void Crash::log(std::exception_ptr error, const QString& tag, const QString& stack,
                const AsyncContext* context) {
    try {
        const QString described = describe(error);
        // Unlike `described`, the text in the file entry is not cut at maxDescribed.
        const QString entry = u'[' + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                              QStringLiteral("] ") + tag + QStringLiteral(": ") +
                              crashOutsideFiled(error).value_or(SafeText::clean(textOf(error))) + u'\n' +
                              stack + QStringLiteral("\n\n");
        // Each record has its own try, so a failure to queue the file entry does not cost the
        // network log entry.
        try {
            const QString path = filePath();
            const QByteArray bytes = entry.toUtf8();
            QThreadPool& pool = writer();
            pool.start([path, bytes] { LogFile::append(path, bytes, LogFile::Cut::Entries); });
        } catch (...) {
        }
        try {
            NetLog::add(NetLogEntry(QStringLiteral("crash/") + tag, true, described), context);
        } catch (...) {
        }
    } catch (...) {
    }
}

void Crash::run(std::function<QCoro::Task<>()> job, const QString& tag) {
    // The job and tag are parameters, not captures, because the coroutine frame keeps its
    // parameters while captures would die with this temporary lambda at the first suspension. The
    // frame also keeps the job's own captures alive while it runs.
    [](std::function<QCoro::Task<>()> job, QString tag) -> QCoro::Task<> {
        try {
            auto working = job();
            co_await working;
        } catch (...) {
            Crash::log(std::current_exception(), tag);
        }
    }(std::move(job), tag);
}

QCoro::Task<QStringList> Crash::tail() {
    QString path;
    try {
        path = filePath();
    } catch (...) {
    }
    if (path.isEmpty()) co_return QStringList{};
    // Bound to a local first: temporaries inside a co_await expression are not safe with g++ 12.
    QCoro::Task<QStringList> reading = onWorker([path]() -> QStringList {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        QStringList all = QString::fromUtf8(f.readAll()).split(breaks);
        // A final line break leaves an empty last piece: "a\n" splits into "a" and "", and only
        // "a" is kept.
        if (!all.isEmpty() && all.back().isEmpty()) all.pop_back();
        // With 75 lines, the first 15 are skipped.
        return all.size() > 60 ? all.mid(all.size() - 60) : all;
    });
    const QStringList lines = co_await reading;
    co_return lines;
}

void Crash::waitForWrites() {
    writer().waitForDone();
}
