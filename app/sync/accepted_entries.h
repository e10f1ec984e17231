#pragma once
// The entries of a push the server has accepted and whose acceptance the store has not recorded yet.
// Acceptances that come within a few milliseconds of each other are recorded in one transaction while
// the next entries go out: a transaction per entry would cost the database more than the push's
// requests. The trace lines written meanwhile wait, so that the trace still reads entry by entry:
// each entry's recorded line comes right after its head.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include "core/log/async_context.h"
#include "data/store/med_store.h"

class AcceptedEntries {
  public:
    // Acceptances recorded in one transaction at most.
    static constexpr qsizetype perTransaction = 64;
    // How long the first acceptance of a transaction waits for the next ones.
    static constexpr std::chrono::milliseconds gathering{30};

    // What the recordings gave: how many acceptances were recorded, and the entries (by their place
    // in the push) whose acceptance could not be recorded, each with its failure.
    struct Outcome {
        int recorded = 0;
        QList<std::pair<qsizetype, std::exception_ptr>> failed;
    };

    // Records into `db`, the database the push read its entries from, even when another one has been
    // opened since: an acceptance belongs to the outbox its entry came from.
    AcceptedEntries(std::shared_ptr<ClinicDb> db, const AsyncContext* context);
    AcceptedEntries(const AcceptedEntries&) = delete;
    AcceptedEntries& operator=(const AcceptedEntries&) = delete;

    // Writes the trace line now, or after the lines of the acceptances not yet recorded.
    void line(const QString& text);
    // As above, with the form "sync.log" keeps (`SyncTrace::line`).
    void line(const QString& shown, const QString& filed);
    // Keeps the acceptance of the entry at `at`, with the line that reports it once it is recorded.
    void add(qsizetype at, MedStore::Acceptance acceptance, std::optional<QString> recordedLine);
    // Records every acceptance still waiting (after the recording under way, if any) and writes every
    // line held back; gives what the recordings since the last flush gave. Never throws. The push
    // flushes before it ends: a recording must not outlive this object.
    QCoro::Task<Outcome> flush();

    // The trace line of a failure on an entry's way.
    static QString failureLine(const QString& described);

  private:
    struct Waiting {
        qsizetype at;
        qsizetype seq;
        MedStore::Acceptance acceptance;
        std::optional<QString> recordedLine;
    };
    // A line waiting to be written, or the place of an acceptance's outcome (its sequence number).
    struct HeldLine {
        QString text;
        QString filed;
        qsizetype seq = -1;
    };

    void startRecording();
    // Records the acceptances waiting, one transaction after another while full ones wait (or all of
    // them, with `everything`); those added since wait for their own gathering time.
    QCoro::Task<> drain(bool everything);
    // Writes the held lines up to the first acceptance whose outcome is not known yet.
    void writeReady();

    std::shared_ptr<ClinicDb> db_;
    const AsyncContext* context_;
    QList<Waiting> waiting_;
    std::optional<QCoro::Task<>> recording_;
    bool recordingNow_ = false;
    QTimer gatheringTimer_;
    qsizetype nextSeq_ = 0;
    std::deque<HeldLine> held_;
    // The line each recorded (or failed) acceptance writes in its place, if any.
    QHash<qsizetype, std::optional<QString>> outcomeLines_;
    Outcome outcome_;
};
