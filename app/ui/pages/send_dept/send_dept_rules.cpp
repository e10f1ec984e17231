/*
 * Answers appointment questions for the signed-in user by handing the session's current
 * essentials, and for the two rights also the user name, to the rules in appt_rights; it keeps no
 * state.
 */
#include "ui/pages/send_dept/send_dept_rules.h"

#include "data/local/app_session.h"
#include "data/records/appt_rights.h"

namespace send_dept {

bool isReferral(const MedAppt& appt) {
    return appt_rights::isReferral(appt, AppSession::med());
}

QString apptStatusText(const MedAppt& appt) {
    return appt_rights::statusText(appt, AppSession::med());
}

bool canMoveAppt(const MedAppt& appt) {
    return appt_rights::canMoveAppt(appt, AppSession::med(), AppSession::userName());
}

bool canWorkTicket(const MedAppt& appt) {
    return appt_rights::canWorkTicket(appt, AppSession::med(), AppSession::userName());
}

}  // namespace send_dept
