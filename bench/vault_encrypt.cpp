// Saving a 10 MB attachment in the vault (worker encryption, file write) against one bare OpenSSL
// AES-256-GCM pass over the same bytes, measured in the same run.
#include <openssl/evp.h>
#include <QUuid>

#include "bench_env.h"
#include "data/local/file_vault.h"

namespace {

void barePass(const QByteArray& key, const QByteArray& data, QByteArray& out) {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    const unsigned char iv[12] = {};
    unsigned char tag[16];
    int len = 0;
    EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       iv);
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + len, &len);
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, tag);
    EVP_CIPHER_CTX_free(c);
}

void BM_VaultSaveVsBareGcm(benchmark::State& state) {
    const QByteArray data(10 * 1024 * 1024, '\x5a');
    const QByteArray key(32, '\x01');
    QByteArray out(data.size(), '\0');
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCoro::waitFor(FileVault::save(id, data));  // makes the vault key outside the measurement
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        const double t = bench_env::seconds([&] { QCoro::waitFor(FileVault::save(id, data)); });
        state.SetIterationTime(t);
        ours += t;
        bare += bench_env::seconds([&] { barePass(key, data, out); });
    }
    state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_VaultSaveVsBareGcm)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
