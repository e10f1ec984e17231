/*
 * Keeps each secret in its own file, protected with entropy derived from its name. The public
 * coroutines work out path and entropy first, then pass the file work to a single worker thread,
 * so operations within this process run one after another. Reading reports an unusable file as
 * none, while writing throws. Creating a key combines both in one worker job, and its log entries
 * are written after that job has returned.
 */
#include "data/local/secrets.h"

#include <openssl/rand.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>

#include "core/async/on_worker.h"
#include "core/env/app_paths.h"
#include "core/env/clock.h"
#include "core/log/crash.h"
#include "protected_data.h"
#include "synced_file.h"

namespace {

// One worker for all secret files: a get-or-create runs whole, so two first callers agree on one key.
QThreadPool& worker() {
    // Initialization of a function's static is thread-safe, so simultaneous first callers share
    // one pool. The pool is never deleted, so no destructor waits for it at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

std::optional<QString> readFile(const QString& path, const QByteArray& entropy) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        const QByteArray plain = platform::ProtectedData::unprotect(f.readAll(), entropy);
        // Stateless makes a sequence cut off at the end count as an error instead of being kept
        // for a following call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() returns a lazy object, and converting it to QString does the work. With auto
        // here, hasError() would be asked before anything was decoded.
        QString text = utf8.decode(plain);
        if (utf8.hasError()) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void writeFile(const QString& path, const QString& value, const QByteArray& entropy) {
    const QByteArray blob = platform::ProtectedData::protect(value.toUtf8(), entropy);
    // The database key among these: synced before it takes its name, so that a power cut cannot
    // leave a database whose key was never on disk.
    try {
        platform::synced_file::replace(path, blob);
    } catch (const std::exception&) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// 32 random bytes become 64 hex digits. The size is passed explicitly because the bytes may
// include zeros, which would otherwise end the array early.
QString randomKey() {
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no secure random bytes");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toHex().toUpper());
}

struct KeyOutcome {
    QString key;
    QString movedTo;  // the unreadable file's new name, when one was moved aside
};

// Must run as one job on worker(): between the read and the write, another caller could otherwise
// store a different key.
KeyOutcome getOrCreate(const QString& path, const QByteArray& entropy, qint64 nowMs) {
    if (const auto stored = readFile(path, entropy); stored && !stored->isEmpty()) return {*stored, {}};
    KeyOutcome out;
    // The second read separates an unreadable file from one that holds empty text. The unreadable
    // one is moved aside; the empty one holds no key and is simply overwritten below.
    if (QFileInfo::exists(path) && !readFile(path, entropy)) {
        // Whatever was protected with it may still be recovered by its own user: keep it.
        out.movedTo = path + QStringLiteral(".unreadable-") + QString::number(nowMs);
        // QFile::rename does not overwrite an existing target. If it fails, the throw comes before
        // writeFile, so the old file stays as it was.
        if (!QFile::rename(path, out.movedTo))
            throw std::runtime_error("cannot move the unreadable secret aside: " + path.toStdString());
    }
    out.key = randomKey();
    writeFile(path, out.key, entropy);
    return out;
}

// A damaged master key set aside by the protection below is worth a line in the crash log.
void logKeyNotices() {
    for (const QString& notice : platform::ProtectedData::takeNotices())
        Crash::log(std::make_exception_ptr(std::runtime_error(notice.toStdString())),
                   QStringLiteral("Secrets.Key"));
}

}  // namespace

QByteArray Secrets::entropy(const QString& name) {
    return QByteArrayLiteral("NUVClinic:") + name.toUtf8();
}

// The name becomes part of a path, so "a.b" is accepted while ".b" and "a/b" throw.
QString Secrets::pathOf(const QString& name) {
    static const QRegularExpression fit(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    if (!fit.match(name).hasMatch()) throw std::invalid_argument("bad secret name");
    return QDir(AppPaths::dataNow()).filePath(QStringLiteral("sec-") + name + QStringLiteral(".bin"));
}

QCoro::Task<std::optional<QString>> Secrets::get(QString name) {
    const QString path = pathOf(name);
    const QByteArray e = entropy(name);
    QCoro::Task<std::optional<QString>> reading =
        onWorker(&worker(), [path, e] { return readFile(path, e); });
    co_return co_await reading;
}

QCoro::Task<> Secrets::set(QString name, QString value) {
    const QString path = pathOf(name);
    const QByteArray e = entropy(name);
    // settle() holds a failure as a value, so the notices are logged even when the write failed;
    // rethrow() then passes the failure to the caller.
    QCoro::Task<Settled<>> writing =
        settle(onWorker(&worker(), [path, value, e] { writeFile(path, value, e); }));
    const Settled<> written = co_await writing;
    logKeyNotices();
    written.rethrow();
}

QCoro::Task<> Secrets::remove(QString name) {
    QString path;
    try {
        path = pathOf(name);
    } catch (const std::exception&) {
        // set() refuses the same names, so there is no file to delete.
        co_return;
    }
    QCoro::Task<> removing = onWorker(&worker(), [path] { QFile::remove(path); });
    co_await removing;
}

QCoro::Task<QString> Secrets::getOrCreateKey(QString name) {
    const QString path = pathOf(name);
    const QByteArray e = entropy(name);
    const qint64 nowMs = Clock::nowUtc().toMSecsSinceEpoch();
    QCoro::Task<KeyOutcome> making =
        onWorker(&worker(), [path, e, nowMs] { return getOrCreate(path, e, nowMs); });
    const KeyOutcome out = co_await making;
    logKeyNotices();
    // The caller gets a working key either way, so this log entry is what tells that data
    // protected with the old key no longer opens with the new one.
    if (!out.movedTo.isEmpty()) {
        const std::runtime_error why("the secret \"" + name.toStdString() +
                                     "\" could not be read under this user's protection; it was moved to " +
                                     QFileInfo(out.movedTo).fileName().toStdString() +
                                     " and a new key was made");
        Crash::log(std::make_exception_ptr(why), QStringLiteral("Secrets.Key"));
    }
    co_return out.key;
}
