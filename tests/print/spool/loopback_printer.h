#pragma once
// A printer on loopback for the spooler tests: a TCP port that CUPS's socket backend sends each job
// to, keeping every connection's bytes as they arrived.
#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class LoopbackPrinter {
  public:
    // Listens on 127.0.0.1 at a free port; throws std::runtime_error when no socket can be had.
    LoopbackPrinter();
    ~LoopbackPrinter();

    int port() const { return port_; }
    // The bytes of the next connection, once its sender has closed it; none when none came in time.
    std::optional<QByteArray> nextJob(std::chrono::seconds patience);
    // Whether any connection has come in so far.
    bool anyConnection();

  private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<QByteArray> jobs_;
    int connections_ = 0;
    std::thread thread_;
};
