#pragma once
// The ticket screen's choices that need no widget: the status moves, whether its charges may change,
// the bill state line, what a payment asks for and when the quick session layout applies.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"

namespace ticket_rules {

// The target statuses offered from `status`, in the head card's order.
NUV_APP_EXPORT QList<int> moveTargets(int status);
// The stored copy after the move to `target`: arriving sets the arrival time, a call-in sets it only
// when it is empty.
NUV_APP_EXPORT MedAppt movedTo(MedAppt stored, int target, const QDateTime& now);

// The department of the ticket is listed and is a service department.
NUV_APP_EXPORT bool serviceDept(const MedAppt& ticket, const MedEssentials& med);
// A bill has been issued or requested, or the ticket ended as a no-show or cancelled: its lines are
// frozen.
NUV_APP_EXPORT bool chargesFrozen(const MedAppt& ticket);
// The user may change the charge lines of the ticket.
NUV_APP_EXPORT bool canCharge(const MedAppt& ticket, const MedEssentials& med);
// The user may issue the bill or take a payment (billing right, active clinic, ticket not ended).
NUV_APP_EXPORT bool billable(const MedAppt& ticket, const MedEssentials& med);
NUV_APP_EXPORT QString billState(const MedAppt& ticket);

// What a payment of an amount read from the prompt (in cents) asks for.
struct NUV_APP_EXPORT PayAnswer {
    enum class Kind {
        nothing,  // 0 or below: no payment and no message
        tooMuch,  // above what is due by more than half a cent
        take,     // `amount` in cents
    };
    Kind kind = Kind::nothing;
    double amount = 0;
};
NUV_APP_EXPORT PayAnswer readPayment(double amount, double due);

}  // namespace ticket_rules
