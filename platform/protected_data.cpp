#include "protected_data.h"

#include <fcntl.h>
#include <openssl/evp.h>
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

constexpr int keyBytes = 32;
constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;
// Blob: format byte, nonce, tag, ciphertext.
constexpr char blobFormat = 1;
constexpr int headerBytes = 1 + nonceBytes + tagBytes;

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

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
    QByteArray out(headerBytes + data.size(), '\0');
    out[0] = blobFormat;
    unsigned char* nonce = bytes(out) + 1;
    unsigned char* tag = nonce + nonceBytes;
    unsigned char* cipher = tag + tagBytes;
    CipherCtx c;
    int len = 0;
    const bool ok = c.ctx && RAND_bytes(nonce, nonceBytes) == 1 &&
                    EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), nonce) == 1 &&
                    EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(entropy), int(entropy.size())) == 1 &&
                    EVP_EncryptUpdate(c.ctx, cipher, &len, bytes(data), int(data.size())) == 1 &&
                    EVP_EncryptFinal_ex(c.ctx, cipher + len, &len) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagBytes, tag) == 1;
    if (!ok) throw std::runtime_error("CryptProtectData failed");
    return out;
}

QByteArray ProtectedData::unprotect(const QByteArray& blob, const QByteArray& entropy) {
    if (blob.size() < headerBytes || blob[0] != blobFormat)
        throw std::runtime_error("CryptUnprotectData failed");
    const QByteArray key = masterKey(false);
    if (key.isEmpty()) throw std::runtime_error("CryptUnprotectData failed");
    const unsigned char* nonce = bytes(blob) + 1;
    const unsigned char* tag = nonce + nonceBytes;
    const unsigned char* cipher = tag + tagBytes;
    const int cipherLen = int(blob.size()) - headerBytes;
    QByteArray out(cipherLen, '\0');
    CipherCtx c;
    int len = 0;
    const bool ok =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(key), nonce) == 1 &&
        EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(entropy), int(entropy.size())) == 1 &&
        EVP_DecryptUpdate(c.ctx, bytes(out), &len, cipher, cipherLen) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagBytes, const_cast<unsigned char*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(c.ctx, bytes(out) + len, &len) == 1;
    if (!ok) throw std::runtime_error("CryptUnprotectData failed");
    return out;
}

}  // namespace platform
