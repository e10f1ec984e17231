#pragma once
// The action sheet of one appointment or ticket: the status moves on a re-read copy, opening the
// ticket, the file or the visit, registering a walk-in, sending to departments and the reminder.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"

namespace appointments_page {

// The caller's refresh; completes when its list is read again.
using Reload = std::function<QCoro::Task<>()>;

struct NUV_APP_EXPORT ApptAction {
    int code;  // 0 arrive, 1 call in, 2 done, 3 no-show, 4 cancel, 5 file, 6 register, 7 ticket, 8 send, 9
               // remind
    QString label;
};

// The entries the sheet lists for the shown copy, in their fixed order, for the signed-in user.
NUV_APP_EXPORT QList<ApptAction> apptActionList(const MedAppt& shown);
// The stored appointment after the move of that code (0 to 4), or nothing when the move does not
// leave its status.
NUV_APP_EXPORT std::optional<MedAppt> movedBy(MedAppt stored, int code);

// Shows the sheet and carries out the chosen entry; completes when it and any page it opened have
// finished. A move whose stored copy changed status or can no longer be moved by the user is
// refused with "med.apChanged" and reloads. Store failures reach the caller. UI thread.
NUV_APP_EXPORT QCoro::Task<> apptActions(QWidget* context, MedAppt appt, Reload reload);
// The sheet of the stored appointment of that id, for a caller that reloads by itself: true when an
// action changed something the caller shows; false when there is no such appointment.
NUV_APP_EXPORT QCoro::Task<bool> apptActionsById(QWidget* context, QString id);
// A status move of the sheet on the stored copy, then the ticket or visit a call-in leads to.
NUV_APP_EXPORT QCoro::Task<> _moveAppt(QWidget* context, MedAppt shown, int code, Reload reload);
// The reminder over WhatsApp, or the alert saying why it could not go.
NUV_APP_EXPORT QCoro::Task<> _remindAppt(QWidget* context, MedAppt appt);
// Links a walk-in without a file to a found patient, or sends the user to make the card.
NUV_APP_EXPORT QCoro::Task<> _registerAppt(QWidget* context, MedAppt appt, Reload reload);

}  // namespace appointments_page
