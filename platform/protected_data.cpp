#include "protected_data.h"

#include "aes_gcm.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <stdexcept>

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

QByteArray readKeyFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = f.read(keyBytes + 1);
    return key.size() == keyBytes ? key : QByteArray();
}

// Creates the key file exclusively with mode 0600; when another process won the race its key is read.
QByteArray createKeyFile(const QString& path) {
    QByteArray key(keyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keyBytes) != 1) return {};
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno == EEXIST ? readKeyFile(path) : QByteArray();
    const bool written = ::write(fd, key.constData(), keyBytes) == keyBytes && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(native.constData());
        return {};
    }
    return key;
}

QByteArray masterKey(bool create) {
    const QString path = ProtectedData::masterKeyPath();
    QMutexLocker lock(&keyLock());
    const auto found = keys().constFind(path);
    if (found != keys().constEnd()) return *found;
    QByteArray key = readKeyFile(path);
    if (key.isEmpty() && create && !QFile::exists(path)) {
        const QString dir = QFileInfo(path).absolutePath();
        if (QDir().mkpath(dir)) {
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            key = createKeyFile(path);
        }
    }
    if (!key.isEmpty()) keys().insert(path, key);
    return key;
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
