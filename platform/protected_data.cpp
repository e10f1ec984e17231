#include "protected_data.h"

#include "aes_gcm.h"
#include "synced_file.h"

#include <openssl/rand.h>
#include <unistd.h>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

constexpr int keyBytes = aesgcm::keyBytes;
// Blob: format byte, then the sealed data (nonce, tag, ciphertext).
constexpr char blobFormat = 1;
constexpr int headerBytes = 1 + aesgcm::headerBytes;

QMutex& keyLock() {
    static QMutex m;
    return m;
}

// Master keys by file, so a test (or a second user in one process) with another configuration
// home gets its own.
QHash<QString, QByteArray>& keys() {
    static QHash<QString, QByteArray> k;
    return k;
}

// What lies at the master key's path.
struct KeyFile {
    enum State { missing, empty, whole, wrongSize, unreadable } state = missing;
    QByteArray key;
};

KeyFile readKeyFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) return {KeyFile::unreadable, {}};
    const QByteArray key = f.read(keyBytes + 1);
    if (key.isEmpty()) return {KeyFile::empty, {}};
    if (key.size() != keyBytes) return {KeyFile::wrongSize, {}};
    return {KeyFile::whole, key};
}

QStringList& notices() {
    static QStringList n;
    return n;
}

// A new key, whole on disk under a temporary name before it takes the key's name. A missing file is
// filled by a hard link, which fails when another process placed its key first: that one is read and
// used. `replace` puts the key over an empty file, which no secret was ever protected with.
QByteArray placeNewKey(const QString& path, bool replace) {
    QByteArray key(keyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keyBytes) != 1) return {};
    const QString tmp = path + QStringLiteral(".new-") + QString::number(::getpid());
    try {
        synced_file::write(tmp, key);
    } catch (const std::exception&) {
        QFile::remove(tmp);
        return {};
    }
    const QByteArray from = QFile::encodeName(tmp);
    const QByteArray to = QFile::encodeName(path);
    int placed = replace ? -1 : ::link(from.constData(), to.constData());
    const int linkError = errno;
    if (!replace && placed != 0 && linkError == EEXIST) {
        ::unlink(from.constData());
        const KeyFile other = readKeyFile(path);
        return other.state == KeyFile::whole ? other.key : QByteArray();
    }
    // A file system without hard links still gets its key, without the guard against a second process.
    if (placed != 0) placed = ::rename(from.constData(), to.constData());
    ::unlink(from.constData());
    if (placed != 0) return {};
    synced_file::syncFolder(QFileInfo(path).absolutePath());
    return key;
}

QByteArray masterKey(bool create) {
    const QString path = ProtectedData::masterKeyPath();
    QMutexLocker lock(&keyLock());
    const auto found = keys().constFind(path);
    if (found != keys().constEnd()) return *found;
    KeyFile file = readKeyFile(path);
    if (create && file.state == KeyFile::wrongSize) {
        // Not a key this program wrote whole: kept for whoever can tell what it is, and replaced.
        const QString aside =
            path + QStringLiteral(".damaged-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        if (QFile::rename(path, aside)) {
            const QString notice = QStringLiteral("the master key file was damaged; it was moved to ") +
                                   QFileInfo(aside).fileName() + QStringLiteral(" and a new key was made");
            qWarning().noquote() << notice;
            notices().append(notice);
            file = {};
        }
    }
    if (create && (file.state == KeyFile::missing || file.state == KeyFile::empty)) {
        const QString dir = QFileInfo(path).absolutePath();
        if (QDir().mkpath(dir)) {
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            file.key = placeNewKey(path, file.state == KeyFile::empty);
        }
    }
    if (!file.key.isEmpty()) keys().insert(path, file.key);
    return file.key;
}

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

}  // namespace

QString ProtectedData::masterKeyPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Tarvex Works/protect.key"));
}

QStringList ProtectedData::takeNotices() {
    QMutexLocker lock(&keyLock());
    return std::exchange(notices(), {});
}

QByteArray ProtectedData::protect(const QByteArray& data, const QByteArray& entropy) {
    const QByteArray key = masterKey(true);
    if (key.isEmpty()) throw std::runtime_error("CryptProtectData failed");
    const auto sealed = aesgcm::seal(key, data, entropy);
    if (!sealed) throw std::runtime_error("CryptProtectData failed");
    return QByteArray(1, blobFormat) + *sealed;
}

QByteArray ProtectedData::unprotect(const QByteArray& blob, const QByteArray& entropy) {
    if (blob.size() < headerBytes || blob[0] != blobFormat)
        throw std::runtime_error("CryptUnprotectData failed");
    const QByteArray key = masterKey(false);
    if (key.isEmpty()) throw std::runtime_error("CryptUnprotectData failed");
    const auto plain = aesgcm::open(key, blob.mid(1), entropy);
    if (!plain) throw std::runtime_error("CryptUnprotectData failed");
    return *plain;
}

}  // namespace platform
