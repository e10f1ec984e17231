// Pushing the outbox: one entry at a time to the endpoint of its kind; the store records each
// acceptance and deletes its entry in one transaction, several acceptances at a time. A refusal only
// marks the entry; a network failure or a server fault (5xx, when the work may have been done) leaves
// it as it was, so the next cycle sends it again. Sending
// it again is safe: every save is keyed by the record's id (a payment by its own id), so the server
// keeps one copy. That is also why an entry may go out before the acceptances ahead of it are recorded.
#include <QHash>
#include <algorithm>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/net_log.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "sync/accepted_entries.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "sync/sync_trace.h"

namespace {

const QHash<QString, int>& pushRanks() {
    static const QHash<QString, int> map{
        {QStringLiteral("patient"), 0}, {QStringLiteral("visit"), 1}, {QStringLiteral("appt"), 2},
        {QStringLiteral("result"), 3},  {QStringLiteral("att"), 4},   {QStringLiteral("bill"), 5},
        {QStringLiteral("pay"), 6},
    };
    return map;
}

// How the server answered one entry when no error was thrown: accepted with its reply, or refused
// with the reason (none when the reply gave no message), which may be the server's own words.
struct PushDelivery {
    bool sent = false;
    std::optional<QString> reason;
    Js reply;
    bool serverWords = false;
};

PushDelivery pushRefused(std::optional<QString> reason, bool serverWords) {
    return PushDelivery{false, std::move(reason), Js(), serverWords};
}

AsyncContext pushFlags(const AsyncContext* context) {
    return context ? *context : AsyncContext{};
}

QCoro::Task<Js> postStoredPayload(const QString& path, const PendingOp& entry, const AsyncContext* context) {
    QCoro::Task<Js> posting = ApiClient::postRawJson(path, entry.payloadJson, {}, pushFlags(context));
    co_return co_await posting;
}

// The store's change for the server's acceptance of the entry, and the trace line that reports it
// once recorded, if its kind has one. Throws when the reply or the payload cannot be read.
std::pair<MedStore::Acceptance, std::optional<QString>> acceptanceOf(const PendingOp& entry,
                                                                     const Js& reply) {
    const QString& kind = entry.kind;
    const long long stamp = reply.i(QStringLiteral("stamp"));
    if (kind == QStringLiteral("patient")) {
        const long long fileNo = reply.i(QStringLiteral("fileNo"));
        return {MedStore::patientAccepted(entry, fileNo, reply.i(QStringLiteral("registryState")), stamp,
                                          entry.id),
                QStringLiteral("   ✔ رقم الملف ") + QString::number(fileNo)};
    }
    if (kind == QStringLiteral("visit")) {
        const long long version = reply.i(QStringLiteral("version"));
        return {
            MedStore::visitAccepted(entry, version, stamp, reply.sn(QStringLiteral("verifyCode")), entry.id),
            QStringLiteral("   ✔ نسخة ") + QString::number(version)};
    }
    if (kind == QStringLiteral("appt"))
        return {MedStore::apptAccepted(entry, reply.i(QStringLiteral("queueNo")), stamp, entry.id),
                std::nullopt};
    if (kind == QStringLiteral("result"))
        return {MedStore::resultAccepted(entry, stamp, entry.id), std::nullopt};
    if (kind == QStringLiteral("att"))
        return {MedStore::attachmentAccepted(entry, stamp, entry.id), std::nullopt};
    if (kind == QStringLiteral("bill")) {
        // An approval number the reply leaves out keeps the one stored on the device.
        return {MedStore::billedAccepted(
                    entry.recordId, reply.i(QStringLiteral("iid")), reply.d(QStringLiteral("total")),
                    reply.d(QStringLiteral("paid")), reply.d(QStringLiteral("ins")),
                    reply.d(QStringLiteral("gross")), reply.d(QStringLiteral("moved")),
                    reply.sn(QStringLiteral("compId")).value_or(QString()),
                    reply.sn(QStringLiteral("approvalNo")), reply.i(QStringLiteral("claim")), entry.id),
                std::nullopt};
    }
    const Js payload(OJson::parse(entry.payloadJson.toStdString()));
    return {MedStore::paidAccepted(payload.s(QStringLiteral("VisitId")), payload.d(QStringLiteral("Amount")),
                                   reply.d(QStringLiteral("paid")), entry.id),
            std::nullopt};
}

// Sends the entry to the endpoint of its kind. Throws the client's errors.
QCoro::Task<PushDelivery> deliverEntry(const PendingOp& entry, const AsyncContext* context) {
    const QString& kind = entry.kind;
    Js reply;
    if (kind == QStringLiteral("patient")) {
        QCoro::Task<Js> posting = postStoredPayload(QStringLiteral("Med/PatientSave"), entry, context);
        reply = co_await posting;
    } else if (kind == QStringLiteral("visit")) {
        QCoro::Task<Js> posting = postStoredPayload(QStringLiteral("Med/VisitSave"), entry, context);
        reply = co_await posting;
    } else if (kind == QStringLiteral("appt")) {
        QCoro::Task<Js> posting = postStoredPayload(QStringLiteral("Med/ApptSave"), entry, context);
        reply = co_await posting;
    } else if (kind == QStringLiteral("result")) {
        QCoro::Task<Js> posting = postStoredPayload(QStringLiteral("Med/ResultSave"), entry, context);
        reply = co_await posting;
    } else if (kind == QStringLiteral("att")) {
        QCoro::Task<std::optional<QByteArray>> reading = FileVault::read(entry.recordId);
        const std::optional<QByteArray> bytes = co_await reading;
        if (!bytes) co_return pushRefused(L::t(QStringLiteral("med.attMissing")), false);
        OJson body = OJson::parse(entry.payloadJson.toStdString());
        if (!body.is_object()) throw std::runtime_error("attachment payload is not an object");
        body["Data"] = bytes->toBase64().toStdString();
        QCoro::Task<Js> posting = ApiClient::postRawJson(
            QStringLiteral("Med/AttachSave"), QString::fromStdString(body.dump()), {}, pushFlags(context));
        reply = co_await posting;
    } else if (kind == QStringLiteral("bill")) {
        const Js payload(OJson::parse(entry.payloadJson.toStdString()));
        QCoro::Task<Js> billing = ApiClient::visitBill(
            entry.recordId, payload.s(QStringLiteral("ApprovalNo")), payload.s(QStringLiteral("CoverId")));
        reply = co_await billing;
    } else {  // "pay"
        const Js payload(OJson::parse(entry.payloadJson.toStdString()));
        const FormFields fields{
            {QStringLiteral("payId"), entry.recordId},
            {QStringLiteral("visitId"), payload.s(QStringLiteral("VisitId"))},
            {QStringLiteral("amount"), ApiClient::_num(payload.d(QStringLiteral("Amount")))},
            {QStringLiteral("note"), payload.s(QStringLiteral("Note"))},
        };
        QCoro::Task<Js> paying =
            ApiClient::postForm(QStringLiteral("Med/VisitPay"), fields, {}, pushFlags(context));
        reply = co_await paying;
    }
    if (!reply.b(QStringLiteral("ok"))) co_return pushRefused(reply.message(), true);
    co_return PushDelivery{true, {}, std::move(reply)};
}

// The trace line that starts an entry: its record id, never the description, which carries names
// and diagnoses, and this log is kept on disk for support.
QString entryHead(const PendingOp& entry) {
    QString head = QStringLiteral("↦ #") + QString::number(entry.id) + u' ' + entry.kind +
                   QStringLiteral(" «") + entry.recordId + QStringLiteral("»");
    if (entry.attempts >= 1)
        head += QStringLiteral("  [محاولة سابقة: ") + QString::number(entry.attempts) + u']';
    return head;
}

// Stores the entry's attempts and reason; a failure to store them leaves the entry as it was.
QCoro::Task<> keepEntryMarked(const PendingOp& entry) {
    QCoro::Task<Settled<>> updating = settle(LocalStore::updateOp(entry));
    co_await updating;
}

// The network log entry of an exception on the way of the entry.
void noteEntryFailed(const PendingOp& entry, std::exception_ptr failure, const AsyncContext* context) {
    NetLog::add(NetLogEntry(QStringLiteral("push/") + entry.kind, true, Crash::describe(failure)), context);
}

// Keeps an exception on the way of the entry, after its trace line was written: the network log
// entry, then the entry's attempts and reason.
QCoro::Task<> keepEntryFailed(PendingOp& entry, std::exception_ptr failure, const AsyncContext* context) {
    noteEntryFailed(entry, failure, context);
    entry.attempts += 1;
    entry.lastError = Crash::describe(failure);
    QCoro::Task<> marking = keepEntryMarked(entry);
    co_await marking;
}

// Records the acceptances still waiting and counts them all; an acceptance that could not be recorded
// keeps its entry, marked with the failure, unless the session is no longer the push's (the open
// database may then be another account's).
QCoro::Task<> recordWaiting(AcceptedEntries& accepted, QList<PendingOp>& entries, const QString& scope,
                            const AsyncContext* context, int& sent, int& failed) {
    QCoro::Task<AcceptedEntries::Outcome> recording = accepted.flush();
    const AcceptedEntries::Outcome outcome = co_await recording;
    sent += outcome.recorded;
    for (const auto& [at, failure] : outcome.failed) {
        ++failed;
        if (!SyncService::sessionIs(scope)) continue;
        QCoro::Task<> marking = keepEntryFailed(entries[at], failure, context);
        co_await marking;
    }
}

}  // namespace

int SyncService::kindRank(const QString& kind) {
    return pushRanks().value(kind, 6);
}

bool SyncService::isRejected(const PendingOp& entry) {
    return entry.attempts > 0 || (entry.lastError && !entry.lastError->isEmpty());
}

QCoro::Task<QList<PendingOp>> SyncService::dueOps(QString scope) {
    QCoro::Task<QList<PendingOp>> reading = LocalStore::pending(scope);
    QList<PendingOp> all = co_await reading;
    if (all.isEmpty()) co_return all;
    const QDateTime now = Clock::nowUtc();
    const bool anyRejected = std::any_of(all.begin(), all.end(), isRejected);
    if (anyRejected && sync_state::state().lastFailedRetryUtc.secsTo(now) >= retryRejected.count()) {
        sync_state::state().lastFailedRetryUtc = now;
        co_return all;
    }
    QList<PendingOp> due;
    for (const PendingOp& entry : all)
        if (!isRejected(entry)) due.push_back(entry);
    co_return due;
}

QCoro::Task<PushCounts> SyncService::push(QString scope, std::optional<QList<PendingOp>> only, bool quiet,
                                          const AsyncContext* context) {
    QList<PendingOp> entries;
    std::shared_ptr<ClinicDb> db;
    std::exception_ptr readFailure;
    try {
        QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
        db = co_await opening;
        if (only) {
            entries = *only;
        } else {
            QCoro::Task<QList<PendingOp>> reading = LocalStore::pending(scope);
            entries = co_await reading;
        }
        std::stable_sort(entries.begin(), entries.end(), [](const PendingOp& a, const PendingOp& b) {
            const int ra = kindRank(a.kind), rb = kindRank(b.kind);
            return ra != rb ? ra < rb : a.id < b.id;
        });
    } catch (...) {
        readFailure = std::current_exception();
    }
    if (readFailure) {
        SyncTrace::line(QStringLiteral("تعذّرت قراءة الصندوق: ") + Crash::describe(readFailure), context);
        co_return PushCounts{};
    }
    SyncTrace::line(
        QStringLiteral("الصندوق يحوي ") + QString::number(entries.size()) + QStringLiteral(" حركة"), context);

    AcceptedEntries accepted(db, context);
    int sent = 0, failed = 0;
    // The next entry, whose request went out as soon as the entry before it was accepted.
    std::optional<QCoro::Task<Settled<PushDelivery>>> ahead;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        PendingOp& entry = entries[at];
        if (!sessionIs(scope)) {
            if (ahead) {
                // Its answer is not ours to record any more; the entry waits for the next cycle.
                const Settled<PushDelivery> dropped = co_await *ahead;
                (void)dropped;
            }
            accepted.line(QStringLiteral(
                "   ⏹ تغيّرت الجلسة — بقية الصندوق لدورتها"));
            QCoro::Task<> recording = recordWaiting(accepted, entries, scope, context, sent, failed);
            co_await recording;
            co_return PushCounts{sent, failed};
        }
        Settled<PushDelivery> delivered;
        if (ahead) {
            delivered = co_await *ahead;
            ahead.reset();
        } else {
            accepted.line(entryHead(entry));
            if (!pushRanks().contains(entry.kind)) {
                entry.lastError = QStringLiteral("Unknown kind: ") + entry.kind;
                QCoro::Task<> marking = keepEntryMarked(entry);
                co_await marking;
                ++failed;
                continue;
            }
            QCoro::Task<Settled<PushDelivery>> delivering = settle(deliverEntry(entry, context));
            delivered = co_await delivering;
        }
        if (delivered && delivered.value->sent) {
            // The next entry goes out first; its trace lines wait behind this entry's acceptance.
            const bool sendNext =
                at + 1 < entries.size() && pushRanks().contains(entries[at + 1].kind) && sessionIs(scope);
            if (sendNext) ahead = settle(deliverEntry(entries[at + 1], context));
            std::exception_ptr unreadable;
            try {
                auto [acceptance, line] = acceptanceOf(entry, delivered.value->reply);
                accepted.add(at, std::move(acceptance), std::move(line));
            } catch (...) {
                unreadable = std::current_exception();
            }
            if (unreadable) {
                accepted.line(AcceptedEntries::failureLine(Crash::describe(unreadable)));
                QCoro::Task<> marking = keepEntryFailed(entry, unreadable, context);
                co_await marking;
                ++failed;
            }
            if (sendNext) accepted.line(entryHead(entries[at + 1]));
            continue;
        }
        if (delivered) {
            entry.attempts += 1;
            entry.lastError = delivered.value->reason.value_or(L::t(QStringLiteral("svc.unexpected")));
            QCoro::Task<> marking = keepEntryMarked(entry);
            co_await marking;
            ++failed;
            // The server's reason names the patient: the file keeps that it refused, not why.
            accepted.line(QStringLiteral("   ✘ ") + *entry.lastError,
                          delivered.value->serverWords ? QStringLiteral("   ✘ رفضها الخادم")
                                                       : QStringLiteral("   ✘ ") + *entry.lastError);
            continue;
        }
        switch (failureKindOf(delivered.failure)) {
            case FailureKind::Network: {
                accepted.line(QStringLiteral(
                    "   ⏸ انقطاع شبكة — الحركة تبقى وتُعاد بأمان في "
                    "الدورة "
                    "القادمة"));
                QCoro::Task<> recording = recordWaiting(accepted, entries, scope, context, sent, failed);
                co_await recording;
                if (quiet) std::rethrow_exception(delivered.failure);
                wentOffline();
                co_return PushCounts{sent, failed, true};
            }
            case FailureKind::SessionLost: {
                accepted.line(
                    QStringLiteral("   ⏸ سقطت الجلسة — بقية الصندوق للدورة "
                                   "القادمة"));
                QCoro::Task<> recording = recordWaiting(accepted, entries, scope, context, sent, failed);
                co_await recording;
                if (quiet) std::rethrow_exception(delivered.failure);
                co_return PushCounts{sent, failed};
            }
            case FailureKind::Other: {
                accepted.line(AcceptedEntries::failureLine(Crash::describe(delivered.failure)),
                              AcceptedEntries::failureLine(Crash::filed(delivered.failure)));
                if (outcomeUnknown(delivered.failure)) {
                    // The server may have done the work before its fault: the entry stays as it
                    // was, so the next cycle, quiet or not, sends it again and learns the outcome.
                    noteEntryFailed(entry, delivered.failure, context);
                } else {
                    QCoro::Task<> marking = keepEntryFailed(entry, delivered.failure, context);
                    co_await marking;
                }
                ++failed;
                break;
            }
        }
    }
    QCoro::Task<> recording = recordWaiting(accepted, entries, scope, context, sent, failed);
    co_await recording;
    co_return PushCounts{sent, failed};
}
