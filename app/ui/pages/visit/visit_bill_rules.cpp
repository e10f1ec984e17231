/*
 * Derives the billing block's choices and texts from the visit's values and a few flags, keeping
 * no state between calls. A BillIid above 0 marks an issued bill, and BillQueued one still
 * waiting. VisitBilling takes its confirmation text from issueQuestion, offers payableDue as the
 * payment, and checks the typed amount against that same figure with tooMuch.
 */
#include "ui/pages/visit/visit_bill_rules.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"

namespace visit_bill_rules {

QList<BillButton> buttons(const MedVisit& visit, bool canPay, bool demo) {
    if (!canPay || visit.Status == 2) return {};
    QList<BillButton> out;
    // A queued bill with money due offers only pay; an issued one fully paid offers only print,
    // outside the demo.
    if (visit.BillIid == 0 && !visit.BillQueued) out << BillButton::issue;
    if ((visit.BillIid > 0 || visit.BillQueued) && visit.due() > 0) out << BillButton::pay;
    if (visit.BillIid >= 1 && !demo) out << BillButton::print;
    return out;
}

bool payerReadOnly(const MedVisit& visit, bool canPay) {
    // The same condition empties the list in buttons, so a change to one concerns the other.
    return !canPay || visit.Status == 2;
}

bool offersClaimForm(const MedVisit& visit, const MedEssentials& med, bool demo) {
    return visit.BillIid > 0 && !visit.BillComp.isEmpty() && med.medical() && !demo;
}

QString stateLine(const MedVisit& visit) {
    if (visit.BillIid < 1)
        return L::t(visit.BillQueued ? QStringLiteral("med.billQueued") : QStringLiteral("med.billNone"));
    QString line = L::f(QStringLiteral("med.billState"),
                        {QString::number(visit.BillIid), format::n0(visit.BillTotal),
                         format::n0(visit.Paid + visit.PendingPaid), format::n0(payableDue(visit))});
    if (visit.PendingPaid > 0) line += QStringLiteral(" · ") + L::t(QStringLiteral("med.notUploaded"));
    return line;
}

bool settled(const MedVisit& visit) {
    // A queued bill is not settled even with nothing due, and an overpaid issued one is.
    return visit.BillIid >= 1 && visit.due() <= 0;
}

QString issueQuestion(bool withPolicy, const SplitOut& split, const QString& approval) {
    // A policy whose share comes to 0 is asked about as if there were none.
    if (!withPolicy || split.insurer <= 0)
        return L::f(QStringLiteral("med.billAsk"), {format::n0(split.patient)});
    QString text =
        L::f(QStringLiteral("ins.billAsk"), {format::n0(split.insurer), format::n0(split.patient)});
    // An approval of blanks alone counts as missing.
    if (split.anyApproval && approval.trimmed().isEmpty())
        text += QStringLiteral("\n\n") + L::t(QStringLiteral("ins.noApproval"));
    return text;
}

double payableDue(const MedVisit& visit) {
    return std::max(visit.due(), 0.0);
}

bool tooMuch(double amount, double due) {
    // With 100 due, 100.004 passes and 100.01 is too much.
    return amount > due + 0.005;
}

}  // namespace visit_bill_rules
