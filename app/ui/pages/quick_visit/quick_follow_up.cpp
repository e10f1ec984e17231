/*
 * Translates between a stored follow-up date and the chip that stands for it, and finds a start
 * time for the appointment. of() reads a visit into a chip distance or a date of its own, and
 * day() turns that back into a day. workingDay() and slotOn() then work on plain dates, opening
 * hours and the day's appointments.
 */
#include "ui/pages/quick_visit/quick_follow_up.h"

#include <QSet>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/appt_rights.h"
#include "ui/fields/date_names.h"

const QList<int>& QuickFollowUp::chips() {
    static const QList<int> all{0, 7, 14, 30, 90};
    return all;
}

QuickFollowUp QuickFollowUp::of(const MedVisit& visit) {
    QuickFollowUp fu;
    if (!visit.FollowUp) return fu;
    // Both ends are reduced to local dates before counting, so a visit at 18:00 and a follow-up at
    // 09:00 a week later are 7 days apart, not 6.
    const QDate own = visit.FollowUp->toLocalTime().date();
    const qint64 apart = visit.VisitDate.toLocalTime().date().daysTo(own);
    // 0 is in the chips as "none", so a same-day follow-up has to be kept out here or it would be
    // lost.
    if (apart > 0 && chips().contains(static_cast<int>(apart))) {
        fu.days = static_cast<int>(apart);
        return fu;
    }
    fu.days = ownDate;
    fu.date = own;
    return fu;
}

std::optional<QDateTime> QuickFollowUp::day(const QDateTime& visitAt) const {
    if (days == ownDate) {
        if (!date.isValid()) return std::nullopt;
        return QDateTime(date, QTime(0, 0));
    }
    if (days < 1) return std::nullopt;
    return format::addDays(QDateTime(visitAt.toLocalTime().date(), QTime(0, 0)), days);
}

namespace quick_follow_up {

QDate workingDay(const WorkHours& hours, QDate day) {
    for (int i = 0; i < 7 && !hours.works(day); ++i) day = day.addDays(1);
    return day;
}

QDateTime slotOn(const WorkHours& hours, QDate day, QTime visitTime, const QList<MedAppt>& dayAppts,
                 const QString& doctor, const MedEssentials& med) {
    const QList<QDateTime> starts = hours.slotsOf(day);
    if (starts.isEmpty()) return QDateTime(day, QTime(10, 0));
    const QString who = doctor.toLower();
    QSet<int> taken;
    for (const MedAppt& a : dayAppts) {
        if (a.Status == 5 || appt_rights::isReferral(a, med)) continue;
        if (a.DoctorUser.toLower() != who) continue;
        // These indexes are compared with positions in starts below, so slotIndex() and slotsOf()
        // must number the slots alike.
        taken.insert(hours.slotIndex(a.StartAt.toLocalTime()));
    }
    const int visitMinute = visitTime.hour() * 60 + visitTime.minute();
    std::optional<QDateTime> firstFree;
    for (int i = 0; i < starts.size(); ++i) {
        if (taken.contains(i)) continue;
        const QTime t = starts.at(i).time();
        // For a visit at 10:20 (minute 620), a free 10:00 slot (600) is only remembered as
        // firstFree, and a free 10:30 slot (630) is returned.
        if (t.hour() * 60 + t.minute() >= visitMinute) return starts.at(i);
        if (!firstFree) firstFree = starts.at(i);
    }
    return firstFree.value_or(starts.first());
}

QString note(const QDateTime& at) {
    return L::f(QStringLiteral("qk.fuAuto"),
                {dash::weekdayDayMonth(at.date()) + QStringLiteral(" · ") + format::hm(at)});
}

}  // namespace quick_follow_up
