#pragma once
// The visit editor's billing choices that need no widget: the buttons offered, the invoice state
// line, the question before issuing and the amount a payment may take.
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/records/ins_split.h"
#include "data/records/med_essentials.h"
#include "data/records/med_visit.h"

namespace visit_bill_rules {

enum class BillButton { issue, pay, print };
// In order: issue while there is neither a bill nor one waiting to upload; pay once there is either
// and something is due; print once issued, outside the demo. None without the right to take cash
// or on a cancelled visit; whether the visit is view-only plays no part.
NUV_APP_EXPORT QList<BillButton> buttons(const MedVisit& visit, bool canPay, bool demo);
// The payer panel takes no choice unless the user may take cash and the visit is not cancelled.
NUV_APP_EXPORT bool payerReadOnly(const MedVisit& visit, bool canPay);
// The claim-form action: an issued bill of a company, full access and not the demo.
NUV_APP_EXPORT bool offersClaimForm(const MedVisit& visit, const MedEssentials& med, bool demo);

// "Not invoiced yet.", "Invoice waiting to upload (issued on sync)." or the invoice's number,
// amount, paid and due, marked when part of the paid money has not reached the server.
NUV_APP_EXPORT QString stateLine(const MedVisit& visit);
// Issued with nothing left to pay: the state line shows in green.
NUV_APP_EXPORT bool settled(const MedVisit& visit);

// The question before issuing: the company's and the patient's parts when a policy pays part of
// the bill (with the missing approval told when a line needs one), else the patient's part alone.
NUV_APP_EXPORT QString issueQuestion(bool withPolicy, const SplitOut& split, const QString& approval);

// The amount due that a payment may take: never below 0.
NUV_APP_EXPORT double payableDue(const MedVisit& visit);
// More than what is due, beyond what rounding explains.
NUV_APP_EXPORT bool tooMuch(double amount, double due);

}  // namespace visit_bill_rules
