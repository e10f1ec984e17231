// The PIN key derivation: the system's PBKDF2 first, the built-in one when the system's is missing
// or fails. Both run on short-lived workers and touch no shared state but the switch below.
#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "core/async/on_worker.h"
#include "pbkdf2.h"
#include "session/pin_lock.h"
#include "session/sha256_block.h"

namespace {

std::atomic<bool>& systemDerivationOn() {
    static std::atomic<bool> on{true};
    return on;
}

using Sha256Words = std::array<std::uint32_t, 8>;
using Sha256Block = std::array<std::uint32_t, 64>;

constexpr Sha256Words kShaInit = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t shaRotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// The SHA-256 compression of FIPS 180-4 on a block whose first 16 words hold the message.
void _compress(Sha256Words& state, Sha256Block& w) {
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = shaRotr(w[t - 15], 7) ^ shaRotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = shaRotr(w[t - 2], 17) ^ shaRotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t t1 = h + (shaRotr(e, 6) ^ shaRotr(e, 11) ^ shaRotr(e, 25)) +
                                 ((e & f) ^ (~e & g)) + sha256_block::_kk[t] + w[t];
        const std::uint32_t t2 =
            (shaRotr(a, 2) ^ shaRotr(a, 13) ^ shaRotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The CPU's SHA instructions when it has them; the portable compression otherwise.
void compressBlock(Sha256Words& state, Sha256Block& w) {
    if (sha256_block::hardware())
        sha256_block::compress(state, w.data());
    else
        _compress(state, w);
}

void shaLoadBlock(Sha256Block& w, const unsigned char* bytes) {
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(bytes[4 * i]) << 24) | (std::uint32_t(bytes[4 * i + 1]) << 16) |
               (std::uint32_t(bytes[4 * i + 2]) << 8) | std::uint32_t(bytes[4 * i + 3]);
}

// SHA-256 over a whole message continuing from `state`, `already` bytes having been hashed into it.
Sha256Words shaContinue(Sha256Words state, const QByteArray& message, std::uint64_t already) {
    QByteArray padded = message;
    const std::uint64_t bits = (already + std::uint64_t(message.size())) * 8;
    padded.append(char(0x80));
    while (padded.size() % 64 != 56) padded.append('\0');
    for (int i = 7; i >= 0; --i) padded.append(char((bits >> (8 * i)) & 0xff));
    Sha256Block w{};
    for (qsizetype off = 0; off < padded.size(); off += 64) {
        shaLoadBlock(w, reinterpret_cast<const unsigned char*>(padded.constData() + off));
        compressBlock(state, w);
    }
    return state;
}

QByteArray shaWordsBytes(const Sha256Words& words) {
    QByteArray out(32, '\0');
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = char(words[i] >> 24);
        out[4 * i + 1] = char(words[i] >> 16);
        out[4 * i + 2] = char(words[i] >> 8);
        out[4 * i + 3] = char(words[i]);
    }
    return out;
}

// The state after one compression of the key block XOR-ed with the pad byte.
Sha256Words hmacPadState(const QByteArray& key64, char pad) {
    QByteArray block = key64;
    for (char& c : block) c = char(c ^ pad);
    Sha256Block w{};
    shaLoadBlock(w, reinterpret_cast<const unsigned char*>(block.constData()));
    Sha256Words state = kShaInit;
    compressBlock(state, w);
    return state;
}

// A block of 8 hash words followed by the padding of a 96-byte message (64 bytes of pad already).
void hmacDigestBlock(Sha256Block& w, const Sha256Words& digest) {
    for (int i = 0; i < 8; ++i) w[i] = digest[i];
    w[8] = 0x80000000u;
    for (int i = 9; i < 15; ++i) w[i] = 0;
    w[15] = 768;
}

}  // namespace

void PinLock::setSystemDerivation(bool on) {
    systemDerivationOn() = on;
}

QByteArray PinLock::_bcrypt(const QString& pin, const QByteArray& salt, int rounds) {
    if (!systemDerivationOn()) throw std::runtime_error("bcrypt.dll");
    return platform::Pbkdf2::sha256(pin.toUtf8(), salt, rounds, keyBytes);
}

QByteArray PinLock::pbkdf2Fast(const QString& pin, const QByteArray& salt, int rounds) {
    QByteArray key = pin.toUtf8();
    if (key.size() > 64) key = shaWordsBytes(shaContinue(kShaInit, key, 0));
    key.append(QByteArray(64 - key.size(), '\0'));
    const Sha256Words inner = hmacPadState(key, 0x36);
    const Sha256Words outer = hmacPadState(key, 0x5c);

    QByteArray first = salt;
    first.append(QByteArray("\x00\x00\x00\x01", 4));
    Sha256Words u = shaContinue(inner, first, 64);
    Sha256Block w{};
    Sha256Words state;
    hmacDigestBlock(w, u);
    state = outer;
    compressBlock(state, w);
    u = state;
    Sha256Words t = u;
    for (int round = 1; round < rounds; ++round) {
        hmacDigestBlock(w, u);
        state = inner;
        compressBlock(state, w);
        hmacDigestBlock(w, state);
        state = outer;
        compressBlock(state, w);
        u = state;
        for (int i = 0; i < 8; ++i) t[i] ^= u[i];
    }
    return shaWordsBytes(t);
}

QCoro::Task<QByteArray> PinLock::pbkdf2(QString pin, QByteArray salt, int rounds) {
    // An empty result stands for every failure of the system's path.
    QCoro::Task<QByteArray> deriving = onWorker([pin, salt, rounds]() -> QByteArray {
        try {
            return _bcrypt(pin, salt, rounds);
        } catch (...) {
            return {};
        }
    });
    const QByteArray derived = co_await deriving;
    if (derived.size() == keyBytes) co_return derived;
    QCoro::Task<QByteArray> fallback =
        onWorker([pin, salt, rounds] { return pbkdf2Fast(pin, salt, rounds); });
    co_return co_await fallback;
}

bool PinLock::_same(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char total = 0;
    for (qsizetype i = 0; i < a.size(); ++i) total |= static_cast<unsigned char>(a[i] ^ b[i]);
    return total == 0;
}
