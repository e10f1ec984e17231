// Saving a 10 MB attachment in the vault (key look-up, encryption on a worker, a temporary file,
// flush, rename into place) against the same work done bare in the same run: OpenSSL AES-256-GCM
// with a random nonce, the nonce, tag and ciphertext written to a temporary file in the same folder,
// flushed to disk, renamed over the file, and the folder flushed.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bench_env.h"
#include "data/local/file_vault.h"

namespace {

QByteArray bareSeal(const QByteArray& key, const QByteArray& data) {
    QByteArray out(12 + 16 + data.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* tag = nonce + 12;
    auto* cipher = tag + 16;
    if (RAND_bytes(nonce, 12) != 1) throw std::runtime_error("no random bytes");
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int len = 0;
    const bool ok =
        EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nonce) == 1 &&
        EVP_EncryptUpdate(c, cipher, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) == 1 &&
        EVP_EncryptFinal_ex(c, cipher + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
    EVP_CIPHER_CTX_free(c);
    if (!ok) throw std::runtime_error("encryption failed");
    return out;
}

// The vault's own steps, bare: the sealed bytes written to a temporary file and synced, renamed over
// the file, and the folder synced so that the rename survives a power cut.
void bareSave(const QString& path, const QByteArray& key, const QByteArray& data) {
    const QByteArray sealed = bareSeal(key, data);
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) throw std::runtime_error("cannot open the file");
    const bool written =
        ::write(fd, sealed.constData(), size_t(sealed.size())) == ssize_t(sealed.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot write the file");
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) throw std::runtime_error("cannot open the folder");
    ::fsync(folder);
    ::close(folder);
}

void BM_VaultSaveVsBareSave(benchmark::State& state) {
    const QByteArray data(10 * 1024 * 1024, '\x5a');
    const QByteArray key(32, '\x01');
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCoro::waitFor(FileVault::save(id, data));  // makes the vault key and folder outside the measurement
    const QString barePath = QDir(FileVault::dir()).filePath(QStringLiteral("bare.bin"));
    std::vector<double> ratios;
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        const double t = bench_env::seconds([&] { QCoro::waitFor(FileVault::save(id, data)); });
        state.SetIterationTime(t);
        const double b = bench_env::seconds([&] { bareSave(barePath, key, data); });
        ours += t;
        bare += b;
        ratios.push_back(t / b);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ours / bare;
    state.counters["ratio_p50"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    state.counters["bare_ms"] = bare / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_VaultSaveVsBareSave)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
