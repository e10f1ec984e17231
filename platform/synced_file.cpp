/*
 * Writes files through raw POSIX calls, so that a failed write, sync or close can be told apart
 * from success. replace() builds on write() and then renames and calls syncFolder(), in that
 * order: a rename ahead of the sync could give the name to a file whose bytes are not on disk yet.
 */
#include "synced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace platform::synced_file {

namespace {

[[noreturn]] void fail(const char* what, const QString& path) {
    throw std::runtime_error(std::string(what) + " " + path.toStdString());
}

}  // namespace

void write(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) fail("cannot create", path);
    // A file left by an earlier attempt keeps its old mode through O_CREAT.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        // A signal can interrupt the call before it has written a byte; the same remainder is then
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked: when 4 of 10 are taken, the next round starts
        // at offset 4 with 6 left.
        at += n;
        left -= n;
    }
    ok = ok && ::fsync(fd) == 0;
    // close() stands before `ok` so that the descriptor is released even when an earlier step
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) fail("cannot write", path);
}

void replace(const QString& path, const QByteArray& bytes) {
    const QString tmp = path + QStringLiteral(".new-") + QString::number(::getpid());
    const QByteArray from = QFile::encodeName(tmp);
    try {
        write(tmp, bytes);
    } catch (const std::exception&) {
        ::unlink(from.constData());
        throw;
    }
    if (::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(from.constData());
        fail("cannot move into place", path);
    }
    syncFolder(QFileInfo(path).absolutePath());
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform::synced_file
