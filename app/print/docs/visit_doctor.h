#pragma once
// Who signs a visit's documents, and the parts of a visit that several documents print alike.
#include <QString>

#include "app_export.h"

class MedVisit;
struct MedDx;
struct MedRxLine;

namespace documents {

struct NUV_APP_EXPORT VisitDoctor {
    QString license;
    QString name;
    QString specialty;
    QString user;  // lower case; empty when the visit names no doctor user
};

// The signed-in doctor's profile for a visit without a doctor user or of that user; else the clinic's
// doctors list entry of the same user; else the name stored on the visit alone.
NUV_APP_EXPORT VisitDoctor visitDoctor(const MedVisit& visit);
// The first diagnosis marked primary, else the first; null without diagnoses.
NUV_APP_EXPORT const MedDx* mainDx(const MedVisit& visit);
// Dose, frequency and duration that are not blank, each known phrase in the interface language
// (rx_phrases), joined by " — ".
NUV_APP_EXPORT QString rxSig(const MedRxLine& line);
// "med.male" for 1, "med.female" for 2, else empty; in the interface language, not encoded.
NUV_APP_EXPORT QString genderText(int gender);

}  // namespace documents
