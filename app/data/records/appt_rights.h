#pragma once
// Who may do what with one of today's appointments or tickets, as the home screens need to know it.
#include <QString>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"

namespace appt_rights {

// A ticket whose department is unknown or a service department, or that has no doctor set.
NUV_APP_EXPORT bool isReferral(const MedAppt& entry, const MedEssentials& med);
// The booking right; or medical access and the user is the entry's doctor; or staff of its department.
NUV_APP_EXPORT bool canMoveAppt(const MedAppt& entry, const MedEssentials& med, const QString& userName);
NUV_APP_EXPORT bool canWorkTicket(const MedAppt& entry, const MedEssentials& med, const QString& userName);
// A referral, or any department entry for the role "staff".
NUV_APP_EXPORT bool opensTicket(const MedAppt& entry, const MedEssentials& med);
// "tk.s2" for a referral with the doctor, else the status's own text.
NUV_APP_EXPORT QString statusText(const MedAppt& entry, const MedEssentials& med);
NUV_APP_EXPORT bool sameUser(const QString& a, const QString& b);

}  // namespace appt_rights
