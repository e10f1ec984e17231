/*
 * Passes whole arrays to the platform's AES-GCM code; a failed seal throws, while a failed open
 * gives none.
 */
#include "data/local/vault_cipher.h"

#include <stdexcept>

#include "aes_gcm.h"

// Stops the build if 12 + 16 = 28 no longer matches the platform's header.
static_assert(VaultCipher::headerBytes == platform::aesgcm::headerBytes);

QByteArray VaultCipher::seal(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != 32) throw std::runtime_error("the vault key is not 32 bytes");
    auto sealed = platform::aesgcm::seal(key, plain);
    if (!sealed) throw std::runtime_error("attachment encryption failed");
    return *sealed;
}

std::optional<QByteArray> VaultCipher::open(const QByteArray& key, const QByteArray& sealed) {
    return platform::aesgcm::open(key, sealed);
}
