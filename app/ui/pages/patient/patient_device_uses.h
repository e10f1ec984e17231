#pragma once
// The device uses of a patient's visits, newest first, as the patient file lists them.
#include <QDateTime>
#include <QList>

#include "app_export.h"
#include "data/records/med_visit.h"

struct NUV_APP_EXPORT PatientDeviceUse {
    MedVisit visit;
    MedDeviceUse use;
    // The use's own time, else its visit's date.
    QDateTime at() const { return use.At.value_or(visit.VisitDate); }
};

namespace patient_device_uses {

// The uses of the visits that are not cancelled, newest first; equal times keep the visits' order.
NUV_APP_EXPORT QList<PatientDeviceUse> of(const QList<MedVisit>& visits);

}  // namespace patient_device_uses
