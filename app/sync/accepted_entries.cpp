/*
 * Batches the recording of accepted entries while keeping the trace in entry order. `add` queues
 * an acceptance and reserves its place among the held lines; a full batch or the gathering timer
 * starts `drain`, which records and then releases the lines whose turn has come. At most one
 * recording runs at a time, guarded by `recordingNow_`, and `flush` waits until the queue is
 * empty.
 */
#include "sync/accepted_entries.h"

#include "core/log/crash.h"
#include "sync/sync_trace.h"

AcceptedEntries::AcceptedEntries(std::shared_ptr<ClinicDb> db, const AsyncContext* context)
    : db_(std::move(db)), context_(context) {
    gatheringTimer_.setSingleShot(true);
    gatheringTimer_.setInterval(gathering);
    QObject::connect(&gatheringTimer_, &QTimer::timeout, [this] { startRecording(); });
}

void AcceptedEntries::line(const QString& text) {
    line(text, text);
}

void AcceptedEntries::line(const QString& shown, const QString& filed) {
    // Once anything is held, a new line must queue behind it, or it would overtake an earlier
    // entry's outcome.
    if (held_.empty())
        SyncTrace::line(shown, filed, context_);
    else
        held_.push_back(HeldLine{shown, filed});
}

void AcceptedEntries::add(qsizetype at, MedStore::Acceptance acceptance,
                          std::optional<QString> recordedLine) {
    const qsizetype seq = nextSeq_++;
    // An empty line with a sequence number marks where this entry's outcome will be written.
    held_.push_back(HeldLine{{}, {}, seq});
    waiting_.append(Waiting{at, seq, std::move(acceptance), std::move(recordedLine)});
    if (waiting_.size() >= perTransaction)
        startRecording();
    else if (!recordingNow_ && !gatheringTimer_.isActive())
        gatheringTimer_.start();
}

void AcceptedEntries::startRecording() {
    gatheringTimer_.stop();
    // A recording under way takes the waiting ones next when they fill a transaction, or starts
    // their gathering time when it ends.
    if (recordingNow_ || waiting_.isEmpty()) return;
    // The task before, if any, has ended: recordingNow_ is cleared as its last step.
    recording_.emplace(drain(false));
}

QCoro::Task<> AcceptedEntries::drain(bool everything) {
    recordingNow_ = true;
    bool first = true;
    while (!waiting_.isEmpty() && (first || everything || waiting_.size() >= perTransaction)) {
        first = false;
        // Emptied before the suspension, so acceptances added during the recording collect in a
        // fresh list and `batch[i]` still matches `failures[i]`.
        const QList<Waiting> batch = std::exchange(waiting_, {});
        QList<MedStore::Acceptance> acceptances;
        acceptances.reserve(batch.size());
        for (const Waiting& w : batch) acceptances.append(w.acceptance);
        QCoro::Task<QList<std::exception_ptr>> recording =
            MedStore::recordAccepted(db_, std::move(acceptances));
        const QList<std::exception_ptr> failures = co_await recording;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const Waiting& w = batch[i];
            if (failures[i]) {
                outcome_.failed.append({w.at, failures[i]});
                outcomeLines_.insert(w.seq, failureLine(Crash::describe(failures[i])));
            } else {
                ++outcome_.recorded;
                outcomeLines_.insert(w.seq, w.recordedLine);
            }
        }
        writeReady();
    }
    // A remainder too small for another round, say 10 left after 64 were recorded, gets its own 30
    // ms.
    if (!waiting_.isEmpty() && !everything) gatheringTimer_.start();
    recordingNow_ = false;
}

QCoro::Task<AcceptedEntries::Outcome> AcceptedEntries::flush() {
    // Loops because a recording already under way may leave a remainder and restart the timer.
    for (;;) {
        gatheringTimer_.stop();
        if (recordingNow_) {
            co_await *recording_;
        } else if (!waiting_.isEmpty()) {
            recording_.emplace(drain(true));
            co_await *recording_;
        } else {
            break;
        }
    }
    writeReady();
    co_return std::exchange(outcome_, {});
}

void AcceptedEntries::writeReady() {
    while (!held_.empty()) {
        const HeldLine& h = held_.front();
        if (h.seq < 0) {
            SyncTrace::line(h.text, h.filed, context_);
        } else {
            const auto found = outcomeLines_.constFind(h.seq);
            // Stops at the first unknown outcome: with entry 0 recorded and entry 1 pending, the
            // lines up to entry 1's place are written and the rest stay.
            if (found == outcomeLines_.cend()) return;
            // A known outcome may carry no line; its place is then removed silently.
            if (*found) SyncTrace::line(**found, context_);
            outcomeLines_.erase(found);
        }
        held_.pop_front();
    }
}

QString AcceptedEntries::failureLine(const QString& described) {
    return QStringLiteral("   ✘ استثناء: ") + described;
}
