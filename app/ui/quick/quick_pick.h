#pragma once
// What a patient pick gives back: a registered patient, or only a typed name and phone.
#include <QMetaType>
#include <QString>
#include <optional>

#include "data/records/med_patient.h"

struct QuickPick {
    std::optional<MedPatient> patient;
    QString name;   // empty when a file is given, else the typed name, trimmed
    QString phone;  // empty when a file is given, else the typed phone, normalised
};
