#pragma once
// The front desk's payment flow: from the debtors page, or straight to a known patient's pay sheet.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_patient.h"

namespace quick_flows {

// Without a patient the debtors page, with one his pay sheet; money taken ends in the confirmation
// "{0} taken from {1}" while the context is shown. A payment has no Undo. UI thread.
NUV_APP_EXPORT QCoro::Task<> quickPay(QWidget* context, std::optional<MedPatient> patient = std::nullopt);

}  // namespace quick_flows
