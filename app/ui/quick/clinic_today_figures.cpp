/*
 * Turns the day's entries into counts in one pass: an entry that is not cancelled adds its patient
 * to a set, then counts for a department or for its doctor. The doctors' rows must exist before
 * the pass, which looks them up but adds none.
 */
#include "ui/quick/clinic_today_figures.h"

#include <QSet>

#include "data/records/appt_rights.h"

namespace clinic_today {

Figures figuresOf(const ClinicDay& day, const MedEssentials& med) {
    Figures f;
    QSet<QString> people;
    for (const MedDoctorItem& d : med.doctors) f.doctors.insert(d.userName.toLower(), {});
    for (const MedAppt& a : day.appts) {
        if (a.Status == 5) continue;
        // Two walk-ins without a file who share a name count as one patient.
        people.insert(a.PatientId ? *a.PatientId : QStringLiteral("n:") + a.PatientName);
        // Counted before the split, so a referral with status 1 adds to both waiting and inDepts.
        if (a.Status == 1) ++f.waiting;
        const bool referral = appt_rights::isReferral(a, med);
        if (referral) {
            if (a.Status < 3) ++f.inDepts;
            ++f.referrals[a.DeptId];
            continue;
        }
        const auto doctor = f.doctors.find(a.DoctorUser.toLower());
        if (doctor == f.doctors.end()) continue;
        if (a.Status == 3 || a.Status == 4)
            ++doctor->done;
        else if (a.Status == 2)
            ++doctor->withDoctor;
        else if (a.Status == 1)
            ++doctor->waiting;
        else if (a.Status == 0)
            ++doctor->booked;
    }
    f.patients = int(people.size());
    return f;
}

QStringList tileKeys(const ClinicDay& day) {
    // A critical result displaces ctWaiting when cash is shown, ctInDepts otherwise.
    const bool critical = day.criticalResults >= 1;
    if (day.cashShown)
        return {QStringLiteral("ctPatients"), QStringLiteral("ctCash"), QStringLiteral("ctDue"),
                critical ? QStringLiteral("ctCritical") : QStringLiteral("ctWaiting")};
    return {QStringLiteral("ctPatients"), QStringLiteral("ctWaiting"), QStringLiteral("ctDue"),
            critical ? QStringLiteral("ctCritical") : QStringLiteral("ctInDepts")};
}

QString trendText(int pct) {
    return pct >= 0 ? QStringLiteral("+%1%").arg(pct) : QStringLiteral("%1%").arg(pct);
}

}  // namespace clinic_today
