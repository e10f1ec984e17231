#pragma once
// The counts of the clinic-today dashboard, derived from the day's entries and the clinic's doctors
// and departments, and the order of its tiles.
#include <QHash>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/records/med_essentials.h"
#include "ui/quick/clinic_day.h"

namespace clinic_today {

// One doctor's entries of the day by status: done (3, 4), with him (2), waiting (1), booked (0).
struct NUV_APP_EXPORT DoctorDay {
    int done = 0, withDoctor = 0, waiting = 0, booked = 0;
    int total() const { return done + withDoctor + waiting + booked; }
};

struct NUV_APP_EXPORT Figures {
    int patients = 0;  // distinct, a walk-in without a file by name
    int waiting = 0;
    int inDepts = 0;                    // referrals not done yet
    QHash<QString, DoctorDay> doctors;  // by the doctor's user name in lower case
    QHash<QString, int> referrals;      // by department id, whatever their status
};

// Cancelled entries count nowhere; a doctor's entries are his non-referral ones in any letter case.
NUV_APP_EXPORT Figures figuresOf(const ClinicDay& day, const MedEssentials& med);
// The keys of the four tiles in order: a critical result takes the last place.
NUV_APP_EXPORT QStringList tileKeys(const ClinicDay& day);
// "+5%" from 0 up, "-12%" below.
NUV_APP_EXPORT QString trendText(int pct);

}  // namespace clinic_today
