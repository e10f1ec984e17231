// The built-in PIN key derivation against OpenSSL's PBKDF2-HMAC-SHA256 for the lock's 100,000
// rounds, measured in the same run; the ratio should stay within 1.5.
#include <openssl/evp.h>

#include "bench_env.h"
#include "session/pin_lock.h"

namespace {

void BM_Pbkdf2FastVsOpenSsl(benchmark::State& state) {
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    unsigned char out[32];
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        QByteArray key;
        const double t =
            bench_env::seconds([&] { key = PinLock::pbkdf2Fast("123456", salt, PinLock::rounds); });
        state.SetIterationTime(t);
        ours += t;
        bare += bench_env::seconds([&] {
            PKCS5_PBKDF2_HMAC("123456", 6, reinterpret_cast<const unsigned char*>(salt.constData()), 16,
                              PinLock::rounds, EVP_sha256(), 32, out);
        });
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(out);
    }
    state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_Pbkdf2FastVsOpenSsl)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
