/*
 * Derives a key with OpenSSL's PBKDF2 over HMAC-SHA256, which writes straight into a buffer of the
 * requested length.
 */
#include "pbkdf2.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

QByteArray Pbkdf2::sha256(const QByteArray& password, const QByteArray& salt, int rounds, int length) {
    // Checked before the buffer is sized, so a zero or negative length throws the same error as a
    // failed derivation.
    if (rounds < 1 || length < 1) throw std::runtime_error("BCryptDeriveKeyPBKDF2");
    QByteArray out(length, '\0');
    const int done = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                       reinterpret_cast<const unsigned char*>(salt.constData()),
                                       static_cast<int>(salt.size()), rounds, EVP_sha256(), length,
                                       reinterpret_cast<unsigned char*>(out.data()));
    if (done != 1) throw std::runtime_error("BCryptDeriveKeyPBKDF2");
    return out;
}

}  // namespace platform
