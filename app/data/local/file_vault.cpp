/*
 * Keeps attachments encrypted on disk and makes short-lived plain copies for viewing. Paths come
 * from a checked id and the current demo state, the key comes from Secrets once and is then
 * cached, and encryption and file contents are handled on a worker. save reports failures by
 * throwing, whereas read turns them into none. tempPlain uses a folder of its own, which is
 * deleted as a whole when the program quits.
 */
#include "data/local/file_vault.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cstdio>

#include "core/async/on_worker.h"
#include "core/env/app_paths.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "data/local/vault_cipher.h"
#include "synced_file.h"

namespace {

QByteArray& cachedKey() {
    static QByteArray k;
    return k;
}

QCoro::Task<QByteArray> vaultKey() {
    // The cache serves both vault folders, since "att" and "att-demo" use the same "file-key"
    // entry.
    if (!cachedKey().isEmpty()) co_return QByteArray(cachedKey());
    QCoro::Task<QString> getting = Secrets::getOrCreateKey(QStringLiteral("file-key"));
    const QString hex = co_await getting;
    const QByteArray key = QByteArray::fromHex(hex.toLatin1());
    // 64 hexadecimal digits make 32 bytes. The test comes before the caching, so a key of another
    // length is not remembered and the next call asks Secrets again.
    if (key.size() != 32) throw std::runtime_error("the vault key is not 64 hexadecimal digits");
    cachedKey() = key;
    co_return key;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A directory needs the execute bit before its owner can reach the files in it.
constexpr QFileDevice::Permissions ownerDir = ownerOnly | QFileDevice::ExeOwner;

QString openTempDir() {
    return QDir(AppPaths::dataNow()).filePath(QStringLiteral("open-tmp"));
}

// Plain copies are removed when the program quits, not only at the next start.
void cleanAtQuit() {
    static bool connected = false;
    // Without an application object the flag stays false, so a later call can still connect; once
    // it is set, further copies add no second handler.
    if (connected || !QCoreApplication::instance()) return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { FileVault::cleanOpenTemp(); });
}

}  // namespace

std::optional<QString> FileVault::canonicalId(const QString& id) {
    // The third group starts with the version digit 4 and the fourth with 8, 9, a or b, the
    // variant of a standard UUID.
    static const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!v4.match(id).hasMatch()) return std::nullopt;
    // Lower case gives both spellings of an id the same file name, also where the file system
    // tells case apart.
    return id.toLower();
}

QString FileVault::dir() {
    return QDir(AppPaths::dataNow())
        .filePath(LocalStore::demo() ? QStringLiteral("att-demo") : QStringLiteral("att"));
}

QString FileVault::pathOf(const QString& id) {
    const auto canonical = canonicalId(id);
    if (!canonical) throw std::invalid_argument("not an attachment id");
    return QDir(dir()).filePath(*canonical + QStringLiteral(".bin"));
}

void FileVault::forgetKey() {
    cachedKey().clear();
}

QString FileVault::sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> FileVault::save(QString id, QByteArray bytes) {
    // Worked out before the first co_await: an unfit id fails before the key is fetched, and a
    // demo switch during the waits does not change the folder.
    const QString path = pathOf(id);
    QCoro::Task<QByteArray> gettingKey = vaultKey();
    const QByteArray key = co_await gettingKey;
    QCoro::Task<QByteArray> sealing = onWorker([key, bytes] { return VaultCipher::seal(key, bytes); });
    const QByteArray sealed = co_await sealing;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the attachment folder");
    QFile::setPermissions(folder, ownerDir);
    QCoro::Task<> writing = onWorker([path, folder, sealed] {
        // In the same folder as the target, because rename cannot move a file across file systems.
        const QString tmp = path + QStringLiteral(".tmp");
        try {
            platform::synced_file::write(tmp, sealed);
        } catch (const std::exception&) {
            throw std::runtime_error("cannot write the attachment file");
        }
        // rename(2) replaces the old file in one step: a failure leaves it as it was.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error("cannot move the attachment file into place");
        // Comes after the rename, which is the change to the folder that has to be covered.
        platform::synced_file::syncFolder(folder);
    });
    co_await writing;
}

QCoro::Task<std::optional<QByteArray>> FileVault::read(QString id) {
    QString path;
    try {
        path = pathOf(id);
    } catch (const std::invalid_argument&) {
        co_return std::nullopt;
    }
    if (!QFileInfo::exists(path)) co_return std::nullopt;
    std::optional<QByteArray> out;
    try {
        QCoro::Task<QByteArray> gettingKey = vaultKey();
        const QByteArray key = co_await gettingKey;
        QCoro::Task<std::optional<QByteArray>> opening = onWorker([path, key]() -> std::optional<QByteArray> {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
            return VaultCipher::open(key, f.readAll());
        });
        out = co_await opening;
    } catch (...) {
        // A key that could not be fetched ends here too, so the caller sees the same none as for a
        // damaged file.
        out.reset();
    }
    co_return out;
}

QCoro::Task<QString> FileVault::tempPlain(QByteArray bytes) {
    const QString folder = openTempDir();
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the folder of opened files");
    // Narrowed before the copy is created, so the folder already keeps other users out while the
    // file still has its default permissions.
    QFile::setPermissions(folder, ownerDir);
    cleanAtQuit();
    const QString path =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf"));
    QCoro::Task<> writing = onWorker([path, bytes] {
        QFile f(path);
        // NewOnly refuses an existing file, so a copy cannot overwrite another one.
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the plain copy");
        f.setPermissions(ownerOnly);
        // write may only fill the buffer; flush brings out an error such as a full disk before the
        // path is handed out.
        if (f.write(bytes) != bytes.size() || !f.flush())
            throw std::runtime_error("cannot write the plain copy");
    });
    co_await writing;
    co_return path;
}

void FileVault::cleanOpenTemp() {
    try {
        // The folder itself goes too; tempPlain creates it again when needed.
        QDir(openTempDir()).removeRecursively();
    } catch (...) {
    }
}
