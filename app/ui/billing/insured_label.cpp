/*
 * Chooses the chip's text by ruling out the cases without a chip first, then looking for a policy
 * that can pay today.
 */
#include "ui/billing/insured_label.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "ui/billing/ins_wording.h"

std::optional<QString> insuredLabel(const QList<InsCover>& covers) {
    const MedEssentials& med = AppSession::med();
    if (!med.insuranceApplies(AppSession::demo()) || med.isStaff() || covers.isEmpty()) return std::nullopt;
    const QList<InsCover> usable = ins_wording::usable(covers, format::today().date());
    if (usable.isEmpty()) return L::t(QStringLiteral("ins.endedChip"));
    // The dereference relies on usable keeping only policies for which activeCompany gives a
    // value.
    return L::f(QStringLiteral("ins.insured"),
                {ins_wording::companyLabel(*ins_wording::activeCompany(usable.first().compId))});
}
