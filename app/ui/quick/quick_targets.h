#pragma once
// The booking targets of the signed-in clinic: its doctors, or the user himself when it lists none
// and he is a doctor, then its service departments.
#include <QList>

#include "app_export.h"
#include "data/records/med_essentials.h"
#include "ui/quick/quick_target.h"

namespace quick_ui {

// Doctors in the essentials' order (a doctor's department is his only clinical one), then the
// service departments in theirs.
NUV_APP_EXPORT QList<QuickTarget> quickTargets(const MedEssentials& med, const QString& userName);

}  // namespace quick_ui
