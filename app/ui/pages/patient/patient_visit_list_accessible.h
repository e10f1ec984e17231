#pragma once
// PatientVisitList: its accessibility, one button per visit row under the list's own node.
#include "app_export.h"

namespace patient_visit_list_accessible {
// Registers the factory once per process.
NUV_APP_EXPORT void install();
}  // namespace patient_visit_list_accessible
