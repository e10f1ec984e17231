/*
 * Turns appointments, working hours and booking targets into the orders, numbers and texts that
 * the desk's widgets show. Most results are plain values computed from the arguments, with the
 * current time passed in by the caller. The free-run path is the longest: takenSlots marks slot
 * indexes for each target, freeRuns merges the remaining slots into runs, and freeTimeText and
 * freeTargetsText word a run for its row.
 */
#include "ui/pages/appointments/desk_rules.h"

#include <QSet>
#include <QTime>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/pages/book/book_views.h"

namespace desk_rules {

QList<MedAppt> queueOrder(const QList<MedAppt>& appts) {
    QList<MedAppt> out;
    for (const MedAppt& a : appts)
        if (a.Status == 1 || a.Status == 2) out << a;
    // Status sorts downwards, so 2 comes before 1. Within a status the arrival decides, or the
    // start when there is no arrival. The sort is stable, so equal times keep their input order.
    std::stable_sort(out.begin(), out.end(), [](const MedAppt& a, const MedAppt& b) {
        if (a.Status != b.Status) return a.Status > b.Status;
        return a.ArrivedAt.value_or(a.StartAt) < b.ArrivedAt.value_or(b.StartAt);
    });
    return out;
}

std::optional<int> waitMinutes(const MedAppt& appt, const QDateTime& now) {
    if (!appt.ArrivedAt) return std::nullopt;
    // Integer division drops the started minute: 09:00:00 to 09:14:59 is 899 seconds, which gives
    // 14. An arrival later than now gives a negative number, which the clamp turns into 0.
    const qint64 minutes = appt.ArrivedAt->secsTo(now) / 60;
    return int(std::clamp<qint64>(minutes, 0, 999));
}

QDate dayBefore(const QDate& day) {
    // Twelve hours back from midnight is about noon of the previous day. A clock change of an hour
    // moves that to 11:00 or 13:00, still on the same date.
    return QDateTime(day, QTime(0, 0)).addSecs(-12 * 3600).date();
}

QDate dayAfter(const QDate& day) {
    // 36 hours from midnight aims at noon of the next day, which leaves the same margin around a
    // clock change.
    return QDateTime(day, QTime(0, 0)).addSecs(36 * 3600).date();
}

QDate monthMoved(const QDate& month, int delta) {
    // Starting from day 1 keeps the month's length out of the sum: 31 March with delta 1 gives 1
    // April, and with -1 gives 1 February.
    return QDate(month.year(), month.month(), 1).addMonths(delta);
}

QSet<int> takenSlots(const WorkHours& hours, const QList<MedAppt>& appts, const QuickTarget& target,
                     const MedEssentials& med) {
    // Every slot a live appointment overlaps is taken, not only its first.
    QSet<int> taken;
    for (const MedAppt& a : appts) {
        // Only status 5 gives its slots back; an appointment with status 3 or 4 still holds them.
        if (a.Status == 5 || !book_views::apptIn(a, target, med)) continue;
        const book_views::SlotSpan span = book_views::slotSpan(a, hours);
        // A span with first 4 and count 3 takes 4, 5 and 6. Overlapping appointments simply insert
        // the same index again.
        for (int i = span.first; i < span.first + span.count; ++i) taken.insert(i);
    }
    return taken;
}

QList<FirstFree> firstFreeList(const WorkHours& hours, const QDate& day, const QList<QuickTarget>& targets,
                               const QList<MedAppt>& appts, const QDateTime& now) {
    QList<FirstFree> out;
    if (day != now.date() || !hours.works(day)) return out;
    const BookDayInput input{day, hours, targets, appts, true};
    // A target with nothing free is left out, so the result can be shorter than targets and must
    // not be matched to it by index.
    for (const QuickTarget& t : targets)
        if (const std::optional<QDateTime> start = BookDayGrid::firstFree(input, t, now))
            out.append({t, *start});
    return out;
}

QList<FreeRun> freeRuns(const WorkHours& hours, const QDate& day, const QList<QuickTarget>& targets,
                        const QList<MedAppt>& appts, const MedEssentials& med, const QDateTime& now) {
    QList<FreeRun> runs;
    if (!hours.works(day)) return runs;
    QList<QSet<int>> taken;
    // taken[t] belongs to targets[t]; the loop below relies on the two lists having the same
    // order.
    for (const QuickTarget& t : targets) taken << takenSlots(hours, appts, t, med);
    std::optional<FreeRun> run;
    // The position in this list is looked up in the taken sets, so slotsOf and slotSpan must
    // number the day's slots alike.
    const QList<QDateTime> starts = hours.slotsOf(day);
    for (int i = 0; i < starts.size(); ++i) {
        const QDateTime& slot = starts[i];
        QList<QuickTarget> free;
        // A slot still running is offered; one that has ended never is.
        if (slot.addSecs(hours.slot * 60) > now)
            for (int t = 0; t < targets.size(); ++t)
                if (!taken[t].contains(i)) free << targets[t];
        // A slot that has ended or has no free target closes the open run, so the next free slot
        // starts a new one.
        if (free.isEmpty()) {
            if (run) runs << *run;
            run.reset();
            continue;
        }
        if (!run) run = FreeRun{slot, slot, {}};
        run->last = slot;
        for (const QuickTarget& t : free) {
            const QString key = book_views::targetKey(t);
            // The run holds the union of targets, each key once. If A is free only at 10:00 and B
            // only at 10:30, with half-hour slots, one run from 10:00 to 10:30 lists both, though
            // neither is free throughout.
            const bool listed =
                std::any_of(run->targets.begin(), run->targets.end(),
                            [&key](const QuickTarget& r) { return book_views::targetKey(r) == key; });
            if (!listed) run->targets << t;
        }
    }
    // A run that reaches the day's last slot is still open here and would be lost without this.
    if (run) runs << *run;
    return runs;
}

QString freeTargetsText(const QStringList& labels) {
    const QString comma = QStringLiteral("، ");
    if (labels.size() <= 2) return labels.join(comma);
    // Five labels give the first two followed by +3.
    return labels.mid(0, 2).join(comma) + QStringLiteral(" +") + QString::number(labels.size() - 2);
}

QString freeTimeText(const QDateTime& first, const QDateTime& last) {
    if (first == last) return format::hm(first);
    return format::hm(first) + QStringLiteral("–") + format::hm(last);
}

QString statusName(int status) {
    const QString key = QStringLiteral("med.apS") + QString::number(status);
    return L::t(key);
}

QStringList closedCounts(const QList<MedAppt>& closed) {
    QStringList parts;
    for (int status : {3, 4, 5}) {
        const auto n = std::count_if(closed.begin(), closed.end(),
                                     [status](const MedAppt& a) { return a.Status == status; });
        if (n > 0) parts << statusName(status) + QStringLiteral(": ") + QString::number(n);
    }
    return parts;
}

}  // namespace desk_rules
