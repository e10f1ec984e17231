// The PIN key derivation: the built-in PBKDF2 gives the bytes of the system's (OpenSSL here) and of
// the published SHA-256 vectors, and the derivation never runs on the calling thread.
#include <gtest/gtest.h>

#include <QTimer>

#include "pbkdf2.h"
#include "session/pin_lock.h"
#include "session/sha256_block.h"
#include "support/async.h"

namespace {

struct KeyVector {
    QByteArray password;
    QByteArray salt;
    int rounds;
    QByteArray expectedHex;  // the first bytes of the key
};

const QList<KeyVector>& keyVectors() {
    static const QList<KeyVector> v{
        {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, "89b69d0516f829893c696226650a8687"},
        // A PIN as the lock derives it: 16 salt bytes, 100,000 rounds.
        {"1234", QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"), 100000,
         "869e6c8350c5beb0acc399fbaac3b60d220433896b26a647734d0d8f1586e1fa"},
    };
    return v;
}

// The built-in derivation's two compressions: the CPU's SHA instructions (the portable one again
// on a CPU without them) and the portable one, held for the scope of a case.
struct CompressionPath {
    const char* name;
    bool holdHardwareOff;
};

const QList<CompressionPath> compressionPaths{{"SHA instructions", false}, {"portable", true}};

class HeldPath {
  public:
    explicit HeldPath(const CompressionPath& path) { sha256_block::holdHardwareOff(path.holdHardwareOff); }
    ~HeldPath() { sha256_block::holdHardwareOff(false); }
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;
};

}  // namespace

TEST(PinKey, BuiltInAndSystemDerivationsGiveThePublishedBytes) {
    for (const CompressionPath& path : compressionPaths) {
        SCOPED_TRACE(path.name);
        const HeldPath held(path);
        if (path.holdHardwareOff) EXPECT_FALSE(sha256_block::hardware());
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        else
            EXPECT_EQ(sha256_block::hardware(), bool(__builtin_cpu_supports("sha")))
                << "the SHA instructions are not used on a CPU that has them";
#endif
        for (const KeyVector& v : keyVectors()) {
            SCOPED_TRACE(v.password.toStdString() + " / " + std::to_string(v.rounds));
            const QString pin = QString::fromUtf8(v.password);
            const QByteArray fast = PinLock::pbkdf2Fast(pin, v.salt, v.rounds);
            const QByteArray system = platform::Pbkdf2::sha256(v.password, v.salt, v.rounds);
            ASSERT_EQ(fast.size(), 32);
            EXPECT_EQ(fast.toHex().left(v.expectedHex.size()), v.expectedHex);
            EXPECT_EQ(fast, system);
        }
    }
}

TEST(PinKey, KeysLongerThanABlockAndEdgeLengthsMatchTheSystem) {
    // 64 bytes fill the block exactly; 65 are hashed first; the empty key and salt are padding only.
    const QList<std::pair<QString, QByteArray>> cases{
        {QString(64, u'7'), "salt"},
        {QString(65, u'7'), "salt"},
        {QString(), QByteArray()},
        {QStringLiteral("١٢٣٤"), QByteArray(55, 'x')},
        {QStringLiteral("123456"), QByteArray(64, 's')},
    };
    for (const CompressionPath& path : compressionPaths) {
        SCOPED_TRACE(path.name);
        const HeldPath held(path);
        for (const auto& [pin, salt] : cases) {
            SCOPED_TRACE(pin.size());
            EXPECT_EQ(PinLock::pbkdf2Fast(pin, salt, 3), platform::Pbkdf2::sha256(pin.toUtf8(), salt, 3));
        }
    }
}

TEST(PinKey, TheSystemDerivationRefusesNoRounds) {
    EXPECT_THROW(platform::Pbkdf2::sha256("1234", "salt", 0), std::runtime_error);
}

TEST(PinKey, DerivationRunsOffTheCallingThreadWithOrWithoutTheSystemPath) {
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    for (const bool system : {true, false}) {
        SCOPED_TRACE(system);
        PinLock::setSystemDerivation(system);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(0);
        QCoro::Task<QByteArray> deriving = PinLock::pbkdf2("1234", salt, PinLock::rounds);
        // A derivation on this thread would have finished before the call returned.
        EXPECT_FALSE(deriving.isReady());
        const QByteArray key = testing_support::run(std::move(deriving));
        EXPECT_GT(ticks, 0) << "the event loop did not run while the key was derived";
        EXPECT_EQ(key.toHex(), "869e6c8350c5beb0acc399fbaac3b60d220433896b26a647734d0d8f1586e1fa");
    }
    PinLock::setSystemDerivation(true);
}

TEST(PinKey, SameComparesWholeArrays) {
    EXPECT_TRUE(PinLock::_same("abc", "abc"));
    EXPECT_TRUE(PinLock::_same("", ""));
    EXPECT_FALSE(PinLock::_same("abc", "abd"));
    EXPECT_FALSE(PinLock::_same("abc", "abcd"));
    EXPECT_FALSE(PinLock::_same("xbc", "abc"));
}
