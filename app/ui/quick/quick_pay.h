#pragma once
// Who may take cash at the desk: the one rule the main page, the visit editor and the quick flows
// ask.
#include "app_export.h"
#include "data/records/med_essentials.h"

namespace quick_pay {

// An active clinic (state 2) and a user with all rights or the billing right.
NUV_APP_EXPORT bool quickCanPay(const MedEssentials& med);

}  // namespace quick_pay
