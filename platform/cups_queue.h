#pragma once
// The system's print spooler (CUPS) as roll printing needs it: the installed queues, one queue's state,
// and one raw job written in a single piece.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct cups_dest_s;

namespace platform {

class CupsQueue {
  public:
    // The names of the queues the scheduler offers, in its order, instances left out; an empty list
    // when there is none or the scheduler cannot be reached. Runs on the calling thread.
    static QStringList names();

    // The queue of that name (the scheduler compares names without regard to case), or null when it
    // has none or cannot be reached.
    static std::unique_ptr<CupsQueue> open(const QString& name);

    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    // The queue's state as the scheduler gave it when the queue was opened. `known` is false when the
    // scheduler sent no state at all, which is not a failure.
    struct State {
        bool known = false;
        int printerState = 3;  // IPP printer-state: 3 idle, 4 processing, 5 stopped
        bool acceptingJobs = true;
        QStringList reasons;  // printer-state-reasons keywords, "none" left out
    };
    State state() const;

    // Where a raw send stopped: creating the job (with the IPP status), starting its document (with
    // the HTTP status) or writing and closing it (with the HTTP or IPP status).
    struct Sent {
        enum class Step { Done, StartDoc, StartPage, Write };
        Step failedAt = Step::Done;
        int code = 0;
        bool ok() const { return failedAt == Step::Done; }
    };
    // One job titled `title` with one document holding the bytes, handed over by one write. The
    // document is raw data; a queue that does not take raw data gets it as data for its own filters.
    // A job that was created but could not be completed is cancelled, so half a receipt never prints.
    Sent sendRaw(const QString& title, const QByteArray& bytes);

  private:
    explicit CupsQueue(cups_dest_s* dest);
    cups_dest_s* dest_;
};

}  // namespace platform
