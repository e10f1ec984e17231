#pragma once
// The appointment rules of the signed-in user: the referral test, the status text and the two rights,
// read against the session's essentials and user name. UI thread.
#include <QString>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace send_dept {

// A department ticket whose department is unknown or a service department, or that has no doctor.
NUV_APP_EXPORT bool isReferral(const MedAppt& appt);
// "tk.s2" for a referral in status 2, else the text of "med.apS" and the status number.
NUV_APP_EXPORT QString apptStatusText(const MedAppt& appt);
// May the user change this appointment's status.
NUV_APP_EXPORT bool canMoveAppt(const MedAppt& appt);
// May the user work this department ticket; never for an appointment without a department.
NUV_APP_EXPORT bool canWorkTicket(const MedAppt& appt);

}  // namespace send_dept
