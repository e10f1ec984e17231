#pragma once
// What a patient pick gives back: a registered patient, or only a typed name and phone.
#include <QString>
#include <optional>

#include "data/records/med_patient.h"

struct QuickPick {
    std::optional<MedPatient> patient;
    QString name;
    QString phone;
};
