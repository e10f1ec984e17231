#pragma once
// AES-256-GCM over whole byte arrays, laid out as nonce (12) + tag (16) + ciphertext.
#include <QByteArray>
#include <optional>

namespace platform::aesgcm {

constexpr int keyBytes = 32;
constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;
constexpr int headerBytes = nonceBytes + tagBytes;

// A fresh nonce from the secure generator each call; `aad` is authenticated, not stored.
// None when the key is not 32 bytes or the cipher fails.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain, const QByteArray& aad = {});
// None when the input is short, the key is not 32 bytes, or the tag does not verify.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed, const QByteArray& aad = {});

}  // namespace platform::aesgcm
