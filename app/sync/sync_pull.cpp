// Pulling the change feed: page after page of server rows since the device's cursors, merged by the
// store (which never overwrites a dirty row), the cursors stored after each page so that a broken
// pull resumes after the last page it kept.
#include <array>

#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/set_aside.h"
#include "net/api_client.h"
#include "sync/auto_sync.h"
#include "sync/failure_kind.h"
#include "sync/pull_refused.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "sync/sync_trace.h"

namespace {

// The five pullFamilies in the order they are applied, each with its cursor's stored key and the
// reply's list and cursor keys.
struct PullFamily {
    const char* stored;
    const char* list;
    const char* max;
};
constexpr std::array<PullFamily, 5> pullFamilies{{
    {"Patients", "patients", "maxStamp"},
    {"Visits", "visits", "maxVisitStamp"},
    {"Attachments", "attachments", "maxAttachStamp"},
    {"Appts", "appointments", "maxApptStamp"},
    {"Results", "results", "maxResultStamp"},
}};
using PullCursors = std::array<long long, 5>;

QString latinKey(const char* text) {
    return QString::fromLatin1(text);
}

// A family of a page: its rows, and what no merge could read (a row that is no object, or the whole
// family when it is no list), which is set aside so that the rest of the page goes on.
struct FeedRows {
    QList<OJson> rows;
    QList<SetAsideRow> aside;
};

FeedRows feedRows(const Js& reply, const char* key) {
    // Read in place (the list keys are lower case already): a page is large, one copy is enough.
    const auto found = reply.lower().find(key);
    FeedRows out;
    if (found == reply.lower().end() || found->is_null()) return out;
    if (!found->is_array()) {
        out.aside.append(set_aside::of(*found, JsTypeError(std::string("expected a list under ") + key)));
        return out;
    }
    out.rows.reserve(static_cast<qsizetype>(found->size()));
    for (const OJson& row : *found) {
        if (row.is_object())
            out.rows.push_back(row);
        else
            out.aside.append(
                set_aside::of(row, JsTypeError(std::string("expected objects in the list under ") + key)));
    }
    return out;
}

QCoro::Task<> applyFamily(int family, const QString& tenant, QList<OJson> rows) {
    if (rows.isEmpty()) co_return;
    QCoro::Task<> applying = family == 0   ? MedStore::applyServer(tenant, std::move(rows))
                             : family == 1 ? MedStore::applyServerVisits(tenant, std::move(rows))
                             : family == 2 ? MedStore::applyServerAttachments(tenant, std::move(rows))
                             : family == 3 ? MedStore::applyServerAppts(tenant, std::move(rows))
                                           : MedStore::applyServerResults(tenant, std::move(rows));
    co_await applying;
}

long long& familyCount(PullCounts& counts, int family) {
    switch (family) {
        case 0:
            return counts.patients;
        case 1:
            return counts.visits;
        case 2:
            return counts.attachments;
        case 3:
            return counts.appointments;
        default:
            return counts.results;
    }
}

// Whether the page reports a cursor below the one it was asked from: the server holds less than this
// device was given.
bool serverBehind(const Js& reply, const PullCursors& sent) {
    for (size_t f = 0; f < pullFamilies.size(); ++f)
        if (reply.has(latinKey(pullFamilies[f].max)) && reply.i(latinKey(pullFamilies[f].max)) < sent[f])
            return true;
    return false;
}

// One page of the change feed, asked for from the cursors; its end is kept until the loop reads it.
QCoro::Task<Settled<Js>> askPage(const PullCursors& cursors, const QString& epoch, SyncService::Limit timeout,
                                 const AsyncContext* context) {
    return settle(ApiClient::changes(cursors[0], cursors[1], cursors[2], cursors[3], epoch, cursors[4],
                                     timeout, context ? *context : AsyncContext{}));
}

// Merges the page's families in their order, then stores the cursors it brings and a new epoch.
QCoro::Task<> keepPage(QString tenant, std::array<FeedRows, 5> families, PullCursors next,
                       std::optional<QString> epochChange) {
    for (size_t f = 0; f < pullFamilies.size(); ++f) {
        QCoro::Task<> settingAside =
            MedStore::setAside(tenant, latinKey(pullFamilies[f].list), std::move(families[f].aside));
        co_await settingAside;
        QCoro::Task<> applying = applyFamily(static_cast<int>(f), tenant, std::move(families[f].rows));
        co_await applying;
    }
    OJson record = OJson::object();
    for (size_t f = 0; f < pullFamilies.size(); ++f) record[pullFamilies[f].stored] = next[f];
    QCoro::Task<> storingPullCursors = LocalStore::setJson(SyncService::cursorKey(tenant), record);
    co_await storingPullCursors;
    if (epochChange) {
        QCoro::Task<> storingEpoch =
            LocalStore::setJson(SyncService::epochKey(tenant), OJson(epochChange->toStdString()));
        co_await storingEpoch;
    }
}

}  // namespace

QString SyncService::cursorKey(const QString& tenant) {
    return QStringLiteral("med.pull.") + tenant;
}
QString SyncService::epochKey(const QString& tenant) {
    return QStringLiteral("med.epoch.") + tenant;
}

QCoro::Task<PullCounts> SyncService::pullCore(QString scope, Limit timeout, const AsyncContext* context) {
    const QString tenant = scope.section(u':', 0, 0);
    QCoro::Task<std::optional<OJson>> readingPullCursors = LocalStore::getJson(cursorKey(tenant));
    const std::optional<OJson> storedPullCursors = co_await readingPullCursors;
    const Js saved(storedPullCursors.value_or(OJson()));
    PullCursors cursors{};
    for (size_t f = 0; f < pullFamilies.size(); ++f) cursors[f] = saved.i(latinKey(pullFamilies[f].stored));
    // Only the pull writes the epoch, and it holds the sync gate: read once, kept here after.
    QCoro::Task<std::optional<OJson>> readingEpoch = LocalStore::getJson(epochKey(tenant));
    const std::optional<OJson> epochValue = co_await readingEpoch;
    QString epoch = epochValue && epochValue->is_string()
                        ? QString::fromStdString(epochValue->get<std::string>())
                        : QString();
    PullCounts counts;
    bool fromStart = false;
    QCoro::Task<Settled<Js>> asking = askPage(cursors, epoch, timeout, context);
    for (int page = 0; page < maxPages; ++page) {
        Settled<Js> answered = co_await asking;
        const Js reply = answered.take();
        if (!reply.b(QStringLiteral("ok"))) {
            const QString message = reply.message().value_or(QString());
            // The server's message may name patients: the file keeps that the pull was refused.
            SyncTrace::line(
                QStringLiteral("السحب: ") + (message.isEmpty() ? QStringLiteral("ردّ فارغ") : message),
                QStringLiteral("السحب: رفضه الخادم"), context);
            throw PullRefused(message);
        }
        if (!sessionIs(scope)) {
            SyncTrace::line(QStringLiteral("السحب: تغيّرت الجلسة — لا يُكتب ما نزل"), context);
            break;
        }
        if (reply.b(QStringLiteral("reset"))) {
            SyncTrace::line(QStringLiteral("السحب: عصر بيانات جديد على الخادم — مزامنة كاملة من الصفر"),
                            context);
            QCoro::Task<> resetting = MedStore::resetForFullPull(tenant);
            co_await resetting;
            cursors.fill(0);
        } else if (!fromStart && serverBehind(reply, cursors)) {
            // A server restored or started afresh never reaches the cursors again: what it holds is
            // asked for from the start, once per pull. The local rows stay; merging them again
            // changes nothing, and the dirty ones are never overwritten.
            fromStart = true;
            sync_state::state().serverBehind = true;
            AsyncContext told = context ? *context : AsyncContext{};
            told.traceQuiet = false;
            SyncTrace::line(QStringLiteral("السحب: عدّاد الخادم خلف ما استلمه الجهاز (خادم مُستعاد أو "
                                           "جديد) — سحب من البداية"),
                            &told);
            cursors.fill(0);
            asking = askPage(cursors, epoch, timeout, context);
            continue;
        }
        std::array<FeedRows, 5> rows;
        for (size_t f = 0; f < pullFamilies.size(); ++f) {
            rows[f] = feedRows(reply, pullFamilies[f].list);
            familyCount(counts, static_cast<int>(f)) += rows[f].rows.size();
        }
        // A cursor the reply leaves out stays where it was: storing 0 would fetch the whole
        // family again on the next pull.
        PullCursors next = cursors;
        for (size_t f = 0; f < pullFamilies.size(); ++f)
            if (reply.has(latinKey(pullFamilies[f].max))) next[f] = reply.i(latinKey(pullFamilies[f].max));
        const QString newEpoch =
            reply.has(QStringLiteral("epoch")) ? reply.s(QStringLiteral("epoch")) : QString();
        const std::optional<QString> epochChange =
            !newEpoch.isEmpty() && newEpoch != epoch ? std::optional<QString>(newEpoch) : std::nullopt;
        bool advanced = false;
        for (size_t f = 0; f < pullFamilies.size(); ++f) advanced = advanced || next[f] > cursors[f];
        const bool goesOn = reply.b(QStringLiteral("more")) && advanced && page + 1 < maxPages;
        // The next page is asked for with exactly what it would be asked for after this one is
        // kept, so the server prepares it while this one merges; it is read only after this one's
        // rows and cursors are stored, so merges and cursors keep their order.
        if (goesOn) asking = askPage(next, epochChange.value_or(epoch), timeout, context);
        QCoro::Task<Settled<>> keeping = settle(keepPage(tenant, std::move(rows), next, epochChange));
        const Settled<> kept = co_await keeping;
        if (!kept) {
            // The request already under way ends before the failure is passed on.
            if (goesOn) {
                const Settled<Js> dropped = co_await asking;
                (void)dropped;
            }
            kept.rethrow();
        }
        if (epochChange) epoch = *epochChange;
        AutoSync::remember(tenant, reply.iN(QStringLiteral("syncSeconds")));
        if (!goesOn) break;
        cursors = next;
    }
    sync_state::state().lastPullUtc = Clock::nowUtc();
    co_return counts;
}

QCoro::Task<std::pair<long long, std::optional<QString>>> SyncService::pull(QString scope) {
    QCoro::Task<Settled<PullCounts>> pulling = settle(pullCore(scope));
    const Settled<PullCounts> pulled = co_await pulling;
    if (pulled) co_return std::pair<long long, std::optional<QString>>{pulled.value->total(), std::nullopt};
    QString reason;
    try {
        std::rethrow_exception(pulled.failure);
    } catch (const PullRefused& refusal) {
        reason = refusal.message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : refusal.message;
    } catch (...) {
        switch (failureKindOf(pulled.failure)) {
            case FailureKind::SessionLost:
                reason = L::t(QStringLiteral("svc.sessionLost"));
                break;
            case FailureKind::Network:
                wentOffline();
                reason = L::t(QStringLiteral("svc.unreach"));
                break;
            case FailureKind::Other:
                reason = Crash::describe(pulled.failure);
                SyncTrace::failure(QStringLiteral("السحب فشل: "), pulled.failure);
                break;
        }
    }
    co_return std::pair<long long, std::optional<QString>>{0, reason};
}
