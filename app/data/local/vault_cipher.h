#pragma once
// AES-256-GCM over whole byte arrays in the vault's file layout: nonce (12) + tag (16) + ciphertext.
#include <QByteArray>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT VaultCipher {
  public:
    static constexpr int nonceBytes = 12;
    static constexpr int tagBytes = 16;
    static constexpr int headerBytes = nonceBytes + tagBytes;

    // A fresh nonce from the secure generator for every call; throws std::runtime_error on failure.
    static QByteArray seal(const QByteArray& key, const QByteArray& plain);
    // None when the file is short or its tag does not verify under the key.
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed);
};
