/*
 * Decides what may be done with a ticket from the values passed in, keeping no state and saving
 * nothing. movedTo() changes its own copy, so the caller has to store what it returns. canCharge()
 * combines the booking right with chargesFrozen() and serviceDept(). billable() tests statuses 4
 * and 5 itself instead of using chargesFrozen(), because a ticket with a bill must still accept
 * payments.
 */
#include "ui/pages/ticket/ticket_rules.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"

namespace ticket_rules {

QList<int> moveTargets(int status) {
    switch (status) {
        case 0:
            return {1, 2, 5};
        case 1:
            return {2, 3, 5};
        case 2:
            return {3};
        default:
            return {};
    }
}

MedAppt movedTo(MedAppt stored, int target, const QDateTime& now) {
    if (target == 1 || (target == 2 && !stored.ArrivedAt)) stored.ArrivedAt = now;
    stored.Status = target;
    return stored;
}

bool serviceDept(const MedAppt& ticket, const MedEssentials& med) {
    const std::optional<MedDeptItem> dept = med.dept(ticket.DeptId);
    return dept && dept->kind == 1;
}

bool chargesFrozen(const MedAppt& ticket) {
    return ticket.BillIid > 0 || ticket.BillQueued || ticket.Status == 4 || ticket.Status == 5;
}

bool canCharge(const MedAppt& ticket, const MedEssentials& med) {
    return med.canBook() && !chargesFrozen(ticket) && serviceDept(ticket, med);
}

bool billable(const MedAppt& ticket, const MedEssentials& med) {
    return med.canBill() && med.clinic.state == 2 && ticket.Status != 4 && ticket.Status != 5;
}

QString billState(const MedAppt& ticket) {
    if (ticket.BillIid < 1)
        return L::t(ticket.BillQueued ? QStringLiteral("med.billQueued") : QStringLiteral("med.billNone"));
    // An overpaid bill has a negative due, which is shown as 0: -500 reads as 0. The paid figure
    // includes payments still waiting for upload, and the note added below says so.
    const double due = ticket.due();
    QString text = L::f(QStringLiteral("med.billState"),
                        {QString::number(ticket.BillIid), format::n0(ticket.BillTotal),
                         format::n0(ticket.Paid + ticket.PendingPaid), format::n0(due > 0 ? due : 0)});
    if (ticket.PendingPaid > 0) text += QStringLiteral(" · ") + L::t(QStringLiteral("med.notUploaded"));
    return text;
}

PayAnswer readPayment(double amount, double due) {
    if (amount <= 0) return {};
    if (amount > due + 0.005) return {PayAnswer::Kind::tooMuch, amount};
    return {PayAnswer::Kind::take, amount};
}

}  // namespace ticket_rules
