#pragma once
// QuickFollowUp: the quick visit's follow-up chip, the day it stands for, and the time its
// follow-up appointment is booked at. Pure rules; UI thread or any.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/records/med_visit.h"
#include "data/records/work_hours.h"

struct NUV_APP_EXPORT QuickFollowUp {
    // 0 none; a chip's distance in days after the visit; `ownDate` for a date of its own.
    static constexpr int ownDate = -1;
    int days = 0;
    QDate date;  // only with `ownDate`

    // The chips offered, in order: none, a week, two weeks, a month, three months.
    static const QList<int>& chips();
    // The chip of a stored visit's follow-up. A distance that is no chip, or a follow-up on the
    // visit's own day, is a date of its own, so a later save keeps it.
    static QuickFollowUp of(const MedVisit& visit);
    // The follow-up day at midnight, none for "None"; chip distances are calendar days.
    std::optional<QDateTime> day(const QDateTime& visitAt) const;
};

namespace quick_follow_up {

// The day when the clinic works on it, else the next working day within the week after; with no
// working day at all, seven days later.
NUV_APP_EXPORT QDate workingDay(const WorkHours& hours, QDate day);

// The follow-up appointment's start on `day` for `doctor` (a user name): the first of the doctor's
// free slots not earlier in the day than `visitTime`, else the day's first free slot, else its
// first slot; 10:00 when the day has no slots. `dayAppts` are the clinic's appointments of that
// day; cancelled ones, other doctors' and referrals to a department leave their slot free.
NUV_APP_EXPORT QDateTime slotOn(const WorkHours& hours, QDate day, QTime visitTime,
                                const QList<MedAppt>& dayAppts, const QString& doctor,
                                const MedEssentials& med);

// "Booked automatically: {weekday, day and month} · HH:MM".
NUV_APP_EXPORT QString note(const QDateTime& at);

}  // namespace quick_follow_up
