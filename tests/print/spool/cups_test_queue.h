#pragma once
// A raw CUPS queue made for one test on the test process's own scheduler (private_cups.h), whose device
// is a loopback printer of the test's own, removed again when the test ends.
#include <QString>
#include <QStringList>
#include <memory>

#include "loopback_printer.h"

class CupsTestQueue {
  public:
    // Starts the process's own scheduler when it does not run yet; false when it cannot, and
    // `failure` says why.
    static bool schedulerReady();
    static std::string failure();
    // Runs a CUPS administration program; throws std::runtime_error with its output when it fails.
    static void admin(const QString& program, const QStringList& arguments);

    // Makes the queue (a failed job aborts, never stops the queue); throws std::runtime_error.
    CupsTestQueue();
    ~CupsTestQueue();
    CupsTestQueue(const CupsTestQueue&) = delete;
    CupsTestQueue& operator=(const CupsTestQueue&) = delete;

    const QString& name() const { return name_; }
    LoopbackPrinter& printer() { return *printer_; }
    // The jobs the scheduler holds for the queue, finished ones included.
    int jobCount() const;

  private:
    std::unique_ptr<LoopbackPrinter> printer_;
    QString name_;
};
