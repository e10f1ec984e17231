/*
 * Builds a temporary DrugItem from the addition's name and tags, matches it against the allergy
 * texts through MedRef::allergyHits, and asks only when something hits.
 */
#include "ui/pages/visit/rx_allergy_question.h"

#include "core/l10n/l10n.h"
#include "data/store/med_ref.h"
#include "ui/nav/dialogs.h"

namespace rx_allergy_question {

QCoro::Task<bool> allows(QWidget* over, visit_rx::Addition adding, QStringList allergies, QString shownName) {
    DrugItem drug(adding.checkedName);
    drug.g = adding.tags;
    // The match goes by checkedName, while the question shows shownName, so the two may differ.
    const QStringList hits = MedRef::allergyHits(drug, allergies);
    if (hits.isEmpty()) co_return true;
    dialogs::ConfirmOptions o;
    o.yes = L::t(QStringLiteral("med.allergyAdd"));
    o.no = L::t(QStringLiteral("cancel"));
    auto asking = dialogs::confirm(
        over, QStringLiteral("⚠ ") + L::t(QStringLiteral("med.allergyTitle")),
        L::f(QStringLiteral("med.allergyWarn"), {shownName, hits.join(QStringLiteral("، "))}), o);
    const bool yes = co_await asking;
    co_return yes;
}

}  // namespace rx_allergy_question
