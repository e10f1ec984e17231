#pragma once
// The front desk's choices that need no widget: the queue card's order and waiting minutes, the
// first free slot of each target, the runs of free slots of the day list, and the texts of the
// closed toggle and of a free row. Pure functions of what they are given; UI thread or any.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/records/work_hours.h"
#include "ui/quick/quick_target.h"

namespace desk_rules {

// The appointments waiting (1) or with the doctor (2): with the doctor first, then by arrival (the
// start when there is none), earliest first.
NUV_APP_EXPORT QList<MedAppt> queueOrder(const QList<MedAppt>& appts);

// Whole minutes since the arrival, 0 … 999; none without an arrival.
NUV_APP_EXPORT std::optional<int> waitMinutes(const MedAppt& appt, const QDateTime& now);

// The day before and after, by the calendar: the clock's changes neither skip nor repeat a day.
NUV_APP_EXPORT QDate dayBefore(const QDate& day);
NUV_APP_EXPORT QDate dayAfter(const QDate& day);
// The first day of the month `delta` months from `month`'s.
NUV_APP_EXPORT QDate monthMoved(const QDate& month, int delta);

// The slot indexes taken by the target's live appointments of the day: every slot an appointment
// overlaps, from its start to its real end.
NUV_APP_EXPORT QSet<int> takenSlots(const WorkHours& hours, const QList<MedAppt>& appts,
                                    const QuickTarget& target, const MedEssentials& med);

struct NUV_APP_EXPORT FirstFree {
    QuickTarget target;
    QDateTime start;
};
// For each target in order, the first slot of today that has not ended and that it has free (the day
// grid's rule); empty on another day or a closed one.
NUV_APP_EXPORT QList<FirstFree> firstFreeList(const WorkHours& hours, const QDate& day,
                                              const QList<QuickTarget>& targets, const QList<MedAppt>& appts,
                                              const QDateTime& now);

struct NUV_APP_EXPORT FreeRun {
    QDateTime first;  // the first slot's start
    QDateTime last;   // the last slot's start
    QList<QuickTarget> targets;
};
// Consecutive slots of the day that have not ended and have a free target, with the union of their
// free targets in order of first appearance.
NUV_APP_EXPORT QList<FreeRun> freeRuns(const WorkHours& hours, const QDate& day,
                                       const QList<QuickTarget>& targets, const QList<MedAppt>& appts,
                                       const MedEssentials& med, const QDateTime& now);

// "A، B" for two labels or fewer, else the first two and " +n".
NUV_APP_EXPORT QString freeTargetsText(const QStringList& labels);
// "HH:MM", or "HH:MM–HH:MM" for a run of more than one slot.
NUV_APP_EXPORT QString freeTimeText(const QDateTime& first, const QDateTime& last);

// "Done: 2 · No-show: 1" for the statuses 3, 4 and 5 that occur, in that order.
NUV_APP_EXPORT QStringList closedCounts(const QList<MedAppt>& closed);
// The name of an appointment status (0–5) in the user's language.
NUV_APP_EXPORT QString statusName(int status);

}  // namespace desk_rules
