/*
 * Collects the cards in a personal and a clinical group, each with its own conditions, then joins
 * the groups in the order that suits the user, with "other" closing the list.
 */
#include "ui/pages/patient/patient_card_order.h"

namespace patient_card_order {

QStringList keys(const PatientCardFacts& f) {
    QStringList personal{QStringLiteral("ids"), QStringLiteral("identity"), QStringLiteral("contact")};
    if (f.insuranceOn && !f.staff) personal << QStringLiteral("insurance");
    personal << QStringLiteral("guardian");

    QStringList clinical;
    if (f.medical) clinical << QStringLiteral("safety");
    if (!f.staff) clinical << QStringLiteral("visits");
    // Roles alone are not enough: a stored file with roles but neither departments nor tickets
    // gets no tickets card.
    if (f.stored && f.hasRoles && (f.hasDepts || f.hasTickets)) clinical << QStringLiteral("tickets");
    if (f.hasLabs) clinical << QStringLiteral("lab");
    if (f.medical) clinical << QStringLiteral("devices") << QStringLiteral("attachments");

    // A doctor reopening a known file wants the clinical picture before the paperwork.
    const bool clinicalFirst = f.medical && !f.staff && f.stored;
    // With only medical and stored set: safety, visits, devices, attachments, ids, identity,
    // contact, guardian, other.
    QStringList out = clinicalFirst ? clinical + personal : personal + clinical;
    out << QStringLiteral("other");
    return out;
}

}  // namespace patient_card_order
