#pragma once
// The system's key derivation for short secrets, in the manner of the Windows CNG call
// BCryptDeriveKeyPBKDF2 with an HMAC-SHA256 provider.
#include <QByteArray>

namespace platform {

class Pbkdf2 {
  public:
    // PBKDF2-HMAC-SHA256 of the password bytes over the salt; `length` bytes of key. Throws
    // std::runtime_error("BCryptDeriveKeyPBKDF2") when the derivation fails or `rounds` < 1.
    static QByteArray sha256(const QByteArray& password, const QByteArray& salt, int rounds, int length = 32);
};

}  // namespace platform
