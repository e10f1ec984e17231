/*
 * Finds the recent results a user has still to look at and remembers the ones already seen. A
 * query for the inbox narrows the window's results to the newest per appointment, removes the seen
 * ones and the user's own, then joins each to its appointment. Marking results seen extends the
 * same stored id list that this query reads. When that list does not exist yet, the query creates
 * it first.
 */
#include "data/store/results_inbox.h"

#include <QSet>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/lab.h"
#include "data/store/store_query.h"

namespace {

constexpr qint64 kInboxWindowSeconds = 30LL * 24 * 3600;

// Ids not yet in the list are added at its end.
bool addSeenIds(QStringList& list, const QStringList& ids) {
    // The set answers lookups while the list keeps the order that trimming depends on. New ids
    // enter both, so a repeat within the input is added once: a, b with b, c, c becomes a, b, c
    // and returns true.
    QSet<QString> have(list.begin(), list.end());
    bool grew = false;
    for (const QString& id : ids) {
        if (have.contains(id)) continue;
        have.insert(id);
        list.append(id);
        grew = true;
    }
    return grew;
}

}  // namespace

QStringList InboxItem::critical() const {
    QStringList out;
    const std::optional<LabSheet> sheet = result.sheet();
    if (!sheet) return out;
    for (const LabValue& v : sheet->values) {
        if (Lab::critical(v.f)) out.append(v.displayName());
    }
    return out;
}

bool ResultsInbox::applies() {
    const MedEssentials& med = AppSession::med();
    return med.medical() && !med.isStaff() && !AppSession::pendingReg() && !AppSession::demo();
}

QString ResultsInbox::_key() {
    return AppSession::scope() + QStringLiteral(":results-seen");
}

// A stored empty list gives an empty list, not none. The difference matters because unseen fills
// the list only on none. Repeated ids keep their first position.
QCoro::Task<std::optional<QStringList>> ResultsInbox::_seen() {
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(_key());
    const std::optional<OJson> value = co_await reading;
    if (!value || !value->is_array()) co_return std::nullopt;
    QStringList ids;
    for (const OJson& e : *value) ids.append(Js::textOf(e));
    QStringList unique;
    addSeenIds(unique, ids);
    co_return unique;
}

QCoro::Task<> ResultsInbox::_save(QStringList ids) {
    // Ids are appended at the end, so cutting the front forgets those added longest ago: of 3002
    // ids, the first two go.
    if (ids.size() > keptIds) ids = ids.mid(ids.size() - keptIds);
    OJson list = OJson::array();
    for (const QString& id : ids) list.push_back(id.toStdString());
    QCoro::Task<> writing = LocalStore::setJson(_key(), std::move(list));
    co_await writing;
}

QCoro::Task<QList<InboxItem>> ResultsInbox::unseen() {
    QList<InboxItem> out;
    if (!applies()) co_return out;
    const QString since = format::iso(Clock::now().addSecs(-kInboxWindowSeconds));
    QCoro::Task<QList<MedResult>> reading = storequery::read<MedResult>(
        QStringLiteral("SELECT * FROM MedResult WHERE CreatedAt >= ? ORDER BY CreatedAt DESC, rowid DESC"),
        {since});
    const QList<MedResult> found = co_await reading;

    // Only the newest result of an appointment speaks for it.
    QList<MedResult> newest;
    // Rows come newest first, with rowid deciding equal times, so the first row met for an
    // appointment is its newest. Older ones are dropped even if never opened.
    QSet<QString> appts;
    for (const MedResult& r : found) {
        if (appts.contains(r.ApptId)) continue;
        appts.insert(r.ApptId);
        newest.append(r);
    }

    QCoro::Task<std::optional<QStringList>> seeing = _seen();
    std::optional<QStringList> seen = co_await seeing;
    if (!seen) {
        // A new device starts empty, except for critical results: those must still be looked at.
        QStringList ids;
        for (const MedResult& r : newest)
            if (InboxItem{r, std::nullopt}.critical().isEmpty()) ids.append(r.Id);
        // Saved even when no id qualifies, so the next call finds a list and does not mark
        // everything seen again.
        QCoro::Task<> saving = _save(ids);
        co_await saving;
        seen = ids;
    }

    const QSet<QString> seenSet(seen->begin(), seen->end());
    const QString me = AppSession::userName().toLower();
    QList<MedResult> inbox;
    QStringList apptIds;
    for (const MedResult& r : newest) {
        // User names are compared in lower case, so a difference in case does not bring users
        // their own results.
        if (seenSet.contains(r.Id) || r.CreatedBy.toLower() == me) continue;
        inbox.append(r);
        if (!apptIds.contains(r.ApptId)) apptIds.append(r.ApptId);
    }
    // With nothing to show, the appointments are not read at all.
    if (inbox.isEmpty()) co_return out;

    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<QMap<QString, DbRow>> readingAppts =
        db->rowsById(QStringLiteral("MedAppt"), QStringLiteral("*"), apptIds);
    const QMap<QString, DbRow> rows = co_await readingAppts;
    for (const MedResult& r : inbox) {
        const auto row = rows.constFind(r.ApptId);
        std::optional<MedAppt> appt;
        // A result whose appointment row is absent stays in the inbox, without an appointment.
        if (row != rows.constEnd()) appt = MedAppt::fromRow(*row);
        out.append(InboxItem{r, std::move(appt)});
    }
    co_return out;
}

// A missing list counts as empty here, so marking the first id creates it. If every id is already
// known, nothing is written.
QCoro::Task<> ResultsInbox::markSeen(QStringList ids) {
    if (!applies()) co_return;
    QCoro::Task<std::optional<QStringList>> seeing = _seen();
    QStringList seen = (co_await seeing).value_or(QStringList{});
    if (!addSeenIds(seen, ids)) co_return;
    QCoro::Task<> saving = _save(seen);
    co_await saving;
}
