/*
 * Flattens visits into pairs of visit and device use, then sorts the pairs by time.
 */
#include "ui/pages/patient/patient_device_uses.h"

#include <algorithm>

namespace patient_device_uses {

QList<PatientDeviceUse> of(const QList<MedVisit>& visits) {
    QList<PatientDeviceUse> pairs;
    for (const MedVisit& v : visits) {
        if (v.Status == 2) continue;
        for (const MedDeviceUse& u : v.Devices) pairs << PatientDeviceUse{v, u};
    }
    // Sorted only after collecting, since a use's own time may place it among another visit's
    // uses.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const PatientDeviceUse& a, const PatientDeviceUse& b) { return a.at() > b.at(); });
    return pairs;
}

}  // namespace patient_device_uses
