/*
 * Defines fsync, fdatasync, rename and link inside the test program, passes each call on to the
 * real function and notes the ones that succeed while a trace is on. start empties the list before
 * it sets the flag; stop clears the flag and takes the list. A mutex guards the list, as calls may
 * come from several threads.
 */
#include "data/file_sync_trace.h"

#include <dlfcn.h>
#include <unistd.h>
#include <QFile>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> tracing{false};
std::mutex lock;
QStringList& calls() {
    static QStringList c;
    return c;
}

void note(const QString& call) {
    if (!tracing) return;
    std::lock_guard<std::mutex> g(lock);
    calls().append(call);
}

QString pathOfFd(int fd) {
    char target[4096];
    // The kernel keeps a link here to each open file, so a file synced before its rename is noted
    // under its temporary name.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

template <typename F>
F real(const char* name) {
    // RTLD_NEXT skips the definition in this program; a plain lookup could find the wrapper itself
    // and recurse without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace file_sync_trace {

void start() {
    std::lock_guard<std::mutex> g(lock);
    calls().clear();
    tracing = true;
}

QStringList stop() {
    tracing = false;
    std::lock_guard<std::mutex> g(lock);
    return std::exchange(calls(), {});
}

}  // namespace file_sync_trace

// The test program's own definitions come before the C library's for every caller in the process.
extern "C" {

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    const int rc = next(fd);
    // The flag is tested here as well as in note, so that no path is looked up without a trace.
    if (rc == 0 && tracing) note("sync " + pathOfFd(fd));
    return rc;
}

int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    const int rc = next(fd);
    if (rc == 0 && tracing) note("sync " + pathOfFd(fd));
    return rc;
}

int rename(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    const int rc = next(from, to);
    if (rc == 0) note("rename " + QFile::decodeName(from) + " -> " + QFile::decodeName(to));
    return rc;
}

int link(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("link");
    const int rc = next(from, to);
    if (rc == 0) note("link " + QFile::decodeName(from) + " -> " + QFile::decodeName(to));
    return rc;
}

}  // extern "C"
