/*
 * Compares the stored record with the one on screen after each sync notice, and emits newer() when
 * they differ visibly. Reads are asynchronous, so serial_ marks which state a read belongs to: a
 * result that comes back after a take, hold or retake is dropped. held_ silences checks during the
 * screen's own save, which has to end in retake or release.
 */
#include "ui/parts/record_watch.h"

#include <QPointer>
#include <exception>

#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "sync/sync_service.h"

RecordWatch::RecordWatch(Reader read, QObject* parent) : QObject(parent), read_(std::move(read)) {
    connect(SyncService::changed(), &Notifier::changed, this, [this] { checkSoon(); });
    connect(SyncService::pulled(), &PulledFeed::pulled, this, [this](const PullCounts&) { checkSoon(); });
}

void RecordWatch::take(const RecordCopy& shown) {
    ++serial_;
    shown_ = shown;
    told_.reset();
}

void RecordWatch::hold() {
    ++serial_;
    held_ = true;
}

QCoro::Task<> RecordWatch::retake() {
    QPointer<RecordWatch> self(this);
    const int mine = ++serial_;
    auto reading = stored();
    const std::optional<RecordCopy> copy = co_await reading;
    // A later take, hold or retake has overtaken this read, so held_ is left for that call to
    // settle.
    if (!self || mine != serial_) co_return;
    held_ = false;
    if (copy) take(*copy);
}

void RecordWatch::release() {
    held_ = false;
    checkSoon();
}

void RecordWatch::checkSoon() {
    if (!shown_ || held_) return;
    // One read at a time; notices that come meanwhile are answered by one more.
    if (checking_) {
        again_ = true;
        return;
    }
    Uncaught::spawn(check());
}

QCoro::Task<std::optional<RecordCopy>> RecordWatch::stored() {
    std::exception_ptr failure;
    std::optional<RecordCopy> copy;
    try {
        auto reading = read_();
        copy = co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Crash::log(failure, QStringLiteral("RecordWatch.Read"));
    co_return copy;
}

QCoro::Task<> RecordWatch::check() {
    QPointer<RecordWatch> self(this);
    checking_ = true;
    do {
        again_ = false;
        const int mine = serial_;
        auto reading = stored();
        const std::optional<RecordCopy> copy = co_await reading;
        if (!self) co_return;
        // In a do-while, continue goes to the again_ test, so a dropped result still lets a
        // waiting notice have its read.
        if (!copy || mine != serial_ || held_ || !shown_) continue;
        switch (shown_->against(*copy)) {
            case RecordCopy::Against::Same:
                break;
            case RecordCopy::Against::Restamped:
                // Adopted without a notice, so the next comparison starts from the new stamp.
                shown_ = *copy;
                break;
            case RecordCopy::Against::Newer:
                // Compared with the copy last announced, so a second notice about the same stored
                // copy stays quiet until take clears told_.
                if (told_ && told_->against(*copy) != RecordCopy::Against::Newer) break;
                told_ = *copy;
                emit newer();
                // The screen may have gone with the notice.
                if (!self) co_return;
                break;
        }
    } while (again_);
    checking_ = false;
}
