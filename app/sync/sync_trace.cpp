#include "sync/sync_trace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/async/on_worker.h"
#include "core/async/settled.h"
#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/log_file.h"
#include "core/log/safe_text.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "sync/sync_service.h"

namespace {

std::deque<QString>& traceMemory() {
    static std::deque<QString> lines;
    return lines;
}

// One writer thread: appends reach the file in the order the lines were written, and the halving
// check never overlaps an append.
QThreadPool& traceWriter() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Lines waiting for one append to one file. A push writes two lines per entry, faster than the writer
// opens and closes the file for each, so lines written while the last append has not started yet join
// it: the file gets the same bytes in the same order with far fewer openings.
struct TraceChunk {
    std::mutex lock;
    QString path;
    QByteArray bytes;
    bool taken = false;
};

// The chunk of the last append queued on the writer, while lines may still join it (UI thread only).
std::shared_ptr<TraceChunk>& openTraceChunk() {
    static std::shared_ptr<TraceChunk> chunk;
    return chunk;
}

void appendTraceBytes(const QString& path, const QByteArray& bytes) {
    std::shared_ptr<TraceChunk>& open = openTraceChunk();
    if (open) {
        std::lock_guard guard(open->lock);
        if (!open->taken && open->path == path) {
            open->bytes += bytes;
            return;
        }
    }
    auto chunk = std::make_shared<TraceChunk>();
    chunk->path = path;
    chunk->bytes = bytes;
    open = chunk;
    traceWriter().start([chunk] {
        QByteArray taken;
        {
            std::lock_guard guard(chunk->lock);
            chunk->taken = true;
            taken = std::move(chunk->bytes);
        }
        LogFile::append(chunk->path, taken, LogFile::Cut::Lines);
    });
}

// Work queued on the writer after this runs after every line written so far, and no later line joins
// an append queued before it.
void closeTraceChunk() {
    openTraceChunk().reset();
}

QStringList traceFileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList all = QString::fromUtf8(f.readAll()).split(breaks);
    if (!all.isEmpty() && all.back().isEmpty()) all.pop_back();
    return all;
}

}  // namespace

QString SyncTrace::filePath() {
    return QDir(AppPaths::dataNow()).filePath(QStringLiteral("sync.log"));
}

void SyncTrace::line(const QString& text, const AsyncContext* context) {
    line(text, text, context);
}

void SyncTrace::failure(const QString& prefix, std::exception_ptr error, const AsyncContext* context) {
    line(prefix + Crash::describe(error), prefix + Crash::filed(error), context);
}

void SyncTrace::line(const QString& shown, const QString& filed, const AsyncContext* context) {
    if (context && context->traceQuiet) return;
    try {
        // One formatting per line: a push writes two lines per entry. The memory list shows the time
        // of day, the last eight characters of the file's stamp.
        const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        traceMemory().push_back(stamp.right(8) + QStringLiteral("  ") + shown);
        while (traceMemory().size() > capacity) traceMemory().pop_front();
        const QByteArray bytes = (stamp + QStringLiteral("  ") + filed + u'\n').toUtf8();
        const QString path = filePath();
        appendTraceBytes(path, bytes);
    } catch (...) {
        // The trace never stops the work it describes.
    }
}

void SyncTrace::begin(const QString& title, const AsyncContext* context) {
    line(QStringLiteral("════ ") + title + QStringLiteral(" ════"), context);
}

QStringList SyncTrace::lines() {
    return QStringList(traceMemory().begin(), traceMemory().end());
}

QCoro::Task<> SyncTrace::written() {
    closeTraceChunk();
    QCoro::Task<void> waiting = onWorker(&traceWriter(), [] {});
    co_await waiting;
}

QCoro::Task<> SyncTrace::clear() {
    traceMemory().clear();
    QString path;
    try {
        path = filePath();
    } catch (...) {
        co_return;
    }
    closeTraceChunk();
    QCoro::Task<void> removing = onWorker(&traceWriter(), [path] { QFile::remove(path); });
    co_await removing;
}

QCoro::Task<QString> SyncTrace::exportText() {
    const QString scope = AppSession::scope();
    QString out;
    auto add = [&out](const QString& text) { out += text + u'\n'; };
    add(QStringLiteral("NUV Clinic — تقرير ترحيل الحركات ") +
        Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    add(QStringLiteral("الخادم: ") + ApiClient::baseUrl());
    add(QStringLiteral("النطاق الحالي: ") + (scope.isEmpty() ? QStringLiteral("(بلا جلسة)") : scope) +
        QStringLiteral("   الوضع: ") +
        (AppSession::offline() ? QStringLiteral("دون اتصال") : QStringLiteral("متصل")) +
        QStringLiteral("   جلسة: ") +
        (AppSession::hasSession() ? QStringLiteral("نعم") : QStringLiteral("لا")));
    add(QStringLiteral("معلّق الآن: ") + QString::number(SyncService::pendingCount()));
    QCoro::Task<Settled<long long>> countingAside =
        settle(MedStore::setAsideCount(scope.section(u':', 0, 0)));
    const Settled<long long> aside = co_await countingAside;
    add(L::t(QStringLiteral("synclog.setAside")) +
        (aside ? QString::number(*aside.value) : Crash::describe(aside.failure)));
    add(QStringLiteral("صندوق الصادر على هذا الجهاز:"));
    QCoro::Task<Settled<QList<std::pair<QString, qint64>>>> listing = settle(LocalStore::pendingScopes());
    Settled<QList<std::pair<QString, qint64>>> scopes = co_await listing;
    if (!scopes) {
        add(QStringLiteral("   تعذّرت قراءة الصندوق: ") + Crash::describe(scopes.failure));
    } else {
        if (scopes.value->isEmpty()) add(QStringLiteral("   (فارغ)"));
        for (const auto& [each, count] : *scopes.value) {
            add(QStringLiteral("   ") + each + QStringLiteral(" = ") + QString::number(count) +
                (each.compare(scope, Qt::CaseInsensitive) == 0
                     ? QStringLiteral("   ← النطاق الحالي")
                     : QStringLiteral("   ← ⚠ نطاق آخر: لا يُرحَّل بهذا الدخول")));
        }
    }
    add(QString());
    add(QStringLiteral("== سجل الخطوات =="));
    if (traceMemory().empty()) add(QStringLiteral("(لا خطوات في هذه الجلسة)"));
    for (const QString& each : traceMemory()) add(each);

    QCoro::Task<Settled<>> waiting = settle(written());
    const Settled<> flushed = co_await waiting;
    if (flushed) {
        try {
            const QString path = filePath();
            QCoro::Task<QStringList> reading = onWorker([path] { return traceFileLines(path); });
            QCoro::Task<Settled<QStringList>> readingSettled = settle(std::move(reading));
            Settled<QStringList> file = co_await readingSettled;
            if (file && QFile::exists(path)) {
                const QStringList& all = *file.value;
                const qsizetype n = std::min<qsizetype>(all.size(), reportFileLines);
                add(QString());
                add(QStringLiteral("== الملف (آخر ") + QString::number(n) + QStringLiteral(" سطراً) =="));
                for (qsizetype i = all.size() - n; i < all.size(); ++i) add(all[i]);
            }
        } catch (...) {
        }
    }
    co_return SafeText::clean(out);
}
