/*
 * Carries a signal from its handler to Qt's event loop over a socket pair. The handler writes the
 * signal's number as one byte; a notifier on the other end then runs the reader, which emits it.
 * The pair is file-wide because a handler receives no object pointer, and it must exist before the
 * handlers are installed.
 */
#include "quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {

// The write end is all a handler touches: only async-signal-safe calls may run there.
int quitSignalFds[2] = {-1, -1};

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onQuitSignal(int number) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(quitSignalFds[0], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, quitSignalFds) != 0)
        throw std::runtime_error("quit signals: no socket pair");
    notifier_ = std::make_unique<QSocketNotifier>(quitSignalFds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kQuitSignals)
        if (::sigaction(number, &action, nullptr) != 0) throw std::runtime_error("quit signals: no handler");
}

QuitSignals::~QuitSignals() {
    // Default handling returns before the descriptors close, so a late signal finds no handler
    // writing to them.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kQuitSignals) ::sigaction(number, &action, nullptr);
    notifier_.reset();
    for (int& fd : quitSignalFds) {
        ::close(fd);
        fd = -1;
    }
}

void QuitSignals::drain() {
    unsigned char bytes[16];
    ssize_t got;
    // The sockets are non-blocking, so read returns -1 once empty and ends the loop.
    while ((got = ::read(quitSignalFds[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < got; ++i) emit requested(bytes[i]);
}
