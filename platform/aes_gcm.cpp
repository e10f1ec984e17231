/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP interface. Both directions place
 * nonce, tag and ciphertext by the same offsets, so a change to the layout must reach both and
 * makes stored data unreadable. Each call uses its own cipher context, and a failed step yields no
 * value instead of partial output.
 */
#include "aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform::aesgcm {

namespace {

// Frees the context on every return path; OpenSSL accepts null here.
struct Ctx {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(c); }
};

const unsigned char* u(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

}  // namespace

std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain, const QByteArray& aad) {
    if (key.size() != keyBytes) return std::nullopt;
    // GCM does not pad: 100 plain bytes give 12 + 16 + 100 = 128.
    QByteArray out(headerBytes + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* tag = nonce + nonceBytes;
    unsigned char* cipher = tag + tagBytes;
    Ctx x;
    int len = 0;
    // The && chain stops at the first failure. A null output pointer feeds the extra data into the
    // tag without producing ciphertext.
    const bool ok = x.c && RAND_bytes(nonce, nonceBytes) == 1 &&
                    EVP_EncryptInit_ex(x.c, EVP_aes_256_gcm(), nullptr, u(key), nonce) == 1 &&
                    (aad.isEmpty() || EVP_EncryptUpdate(x.c, nullptr, &len, u(aad), int(aad.size())) == 1) &&
                    EVP_EncryptUpdate(x.c, cipher, &len, u(plain), int(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(x.c, cipher + len, &len) == 1 &&
                    EVP_CIPHER_CTX_ctrl(x.c, EVP_CTRL_GCM_GET_TAG, tagBytes, tag) == 1;
    if (!ok) return std::nullopt;
    return out;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed, const QByteArray& aad) {
    if (key.size() != keyBytes || sealed.size() < headerBytes) return std::nullopt;
    const unsigned char* nonce = u(sealed);
    const unsigned char* tag = nonce + nonceBytes;
    const unsigned char* cipher = tag + tagBytes;
    // Exactly 28 bytes gives 0: an empty text, whose tag is still checked.
    const int n = int(sealed.size()) - headerBytes;
    QByteArray out(n, '\0');
    auto* plain = reinterpret_cast<unsigned char*>(out.data());
    Ctx x;
    int len = 0;
    // The tag must be set before the final call, which verifies it; until then the decrypted bytes
    // are unproven and stay inside this function.
    const bool ok =
        x.c && EVP_DecryptInit_ex(x.c, EVP_aes_256_gcm(), nullptr, u(key), nonce) == 1 &&
        (aad.isEmpty() || EVP_DecryptUpdate(x.c, nullptr, &len, u(aad), int(aad.size())) == 1) &&
        EVP_DecryptUpdate(x.c, plain, &len, cipher, n) == 1 &&
        EVP_CIPHER_CTX_ctrl(x.c, EVP_CTRL_GCM_SET_TAG, tagBytes, const_cast<unsigned char*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(x.c, plain + len, &len) == 1;
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace platform::aesgcm
