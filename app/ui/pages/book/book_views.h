#pragma once
// The appointment book's shared rules: where a week starts, the key of a booking target, which
// appointments a target holds, the hours a grid shows, the slots an appointment takes, the offset
// that brings now into view, and booking a free cell. Every book grid draws one 44-px row per slot.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/records/work_hours.h"
#include "ui/quick/quick_pick.h"
#include "ui/quick/quick_target.h"

namespace book_views {

constexpr int kRowHeight = 44;

// The Saturday on or before the day (a Saturday is its own week start).
NUV_APP_EXPORT QDate weekStartOf(const QDate& day);

// "s:" + department id for a department target, "d:" + the lower-cased user name for a doctor.
NUV_APP_EXPORT QString targetKey(const QuickTarget& target);

// A department target holds the appointments of its department id (exact); a doctor target those
// of its user name (any case) that are not referrals.
NUV_APP_EXPORT bool apptIn(const MedAppt& appt, const QuickTarget& target, const MedEssentials& med);

// The minutes an appointment lasts on the book: its own length, or one slot when it has none.
NUV_APP_EXPORT int bookLength(const MedAppt& appt, int slot);

// The rows of `hours` that [start, start + length) overlaps: the first one's index (negative before
// the hours) and how many; a 40-minute appointment at 10:00 on 20-minute slots takes 2 rows, one
// at 10:10 takes 3.
struct SlotSpan {
    int first = 0;
    int count = 1;
};
NUV_APP_EXPORT SlotSpan slotSpan(const MedAppt& appt, const WorkHours& hours);

// The clinic's hours widened by whole slots until every appointment that is not cancelled fits,
// from its start to its real end; days "1111111", the clinic's slot and flag.
NUV_APP_EXPORT WorkHours bookViewHours(const WorkHours& clinic, const QList<MedAppt>& appts);

// The scroll offset that puts now about an hour below the top of the day's grid; 0 when the day is
// not today or the clinic's hours do not reach an hour before now.
NUV_APP_EXPORT int scrollToNowOffset(const WorkHours& clinic, const QDate& day, const QList<MedAppt>& appts,
                                     const QDateTime& now);

// Asks for a patient with the given title; none when the user backed out.
using Picker = std::function<QCoro::Task<std::optional<QuickPick>>(QWidget* context, QString title)>;

// The kind a free-cell booking gets: "procedure" for a department, "followup" for a patient with a
// visit of this clinic that is not cancelled, else "exam".
NUV_APP_EXPORT QCoro::Task<QString> _kindFor(QuickTarget target, QuickPick pick);

// Books the pick into the cell: a booked appointment of `slotMin` minutes at `start` for the target,
// saved with its outbox entry; then the pending count, and a background sync unless offline
// ("Book.Sync"). Store errors are raised.
NUV_APP_EXPORT QCoro::Task<MedAppt> bookPicked(QDateTime start, QuickTarget target, int slotMin,
                                               QuickPick pick);

// Picks a patient titled "Book HH:MM · target" and books it; none when the user backed out.
NUV_APP_EXPORT QCoro::Task<std::optional<MedAppt>> bookAt(QWidget* context, QDateTime start,
                                                          QuickTarget target, int slotMin, Picker picker);

}  // namespace book_views
