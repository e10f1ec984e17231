#pragma once
// Who signs a visit's documents: the visit's doctor as the clinic knows them.
#include <QString>

#include "app_export.h"

class MedVisit;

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

}  // namespace documents
