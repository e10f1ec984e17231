/*
 * Plays a network printer with one background thread. The thread accepts connections one after
 * another, gathers each one's bytes until the sender closes, then queues them as a job for nextJob
 * to hand out in order of arrival. The mutex guards the job queue and the connection count, which
 * the test's thread reads too.
 */
#include "loopback_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackPrinter::LoopbackPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("loopback printer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then writes the choice back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("loopback printer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, so the thread finds the listener ready and a throw above leaves no thread to
    // join.
    thread_ = std::thread([this] { serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    stopping_ = true;
    // The thread sees the flag within about 100 ms, its poll timeout. It must end before the
    // listener it polls is closed.
    thread_.join();
    ::close(listener_);
}

void LoopbackPrinter::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        QByteArray bytes;
        char buffer[65536];
        while (!stopping_) {
            pollfd reading{connection, POLLIN, 0};
            if (::poll(&reading, 1, 100) <= 0) continue;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            bytes.append(buffer, got);
        }
        ::close(connection);
        std::lock_guard lock(mutex_);
        jobs_.push_back(bytes);
        arrived_.notify_all();
    }
}

std::optional<QByteArray> LoopbackPrinter::nextJob(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    // The predicate also catches a job queued before this call, whose notification has already
    // passed.
    if (!arrived_.wait_for(lock, patience, [this] { return !jobs_.empty(); })) return std::nullopt;
    QByteArray job = jobs_.front();
    jobs_.pop_front();
    return job;
}

bool LoopbackPrinter::anyConnection() {
    std::lock_guard lock(mutex_);
    return connections_ > 0;
}
