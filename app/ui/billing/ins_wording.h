#pragma once
// The insurance wording shared by the bill, policy and company screens: the insurance blue, company
// labels, the patient's share, the policy line, and which policies can pay a bill.
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"
#include "data/records/med_patient.h"

namespace ins_wording {

// The insurance accent, through the palette's meaning colours.
NUV_APP_EXPORT QColor blue();
// The English name outside Arabic when there is one, else the name.
NUV_APP_EXPORT QString companyLabel(const InsCompany& company);
// The policy's own share with "%", else the company's share label; empty with neither.
NUV_APP_EXPORT QString insShareText(const InsCover& cover, const std::optional<InsCompany>& company);
// Card, plan and end date, each only when set, joined by " · ".
NUV_APP_EXPORT QString insCoverLine(const InsCover& cover);
// The company of the essentials that can pay today: found and active.
NUV_APP_EXPORT std::optional<InsCompany> activeCompany(const QString& compId);
// The policies, in stored order, that can pay a bill of `on`: active, not ended before that day,
// with a known active company. No patient gives none.
NUV_APP_EXPORT QList<InsCover> usable(const std::optional<MedPatient>& patient, const QDate& on);
NUV_APP_EXPORT QList<InsCover> usable(const QList<InsCover>& covers, const QDate& on);

}  // namespace ins_wording
