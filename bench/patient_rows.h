#pragma once
// Patients written straight into the device's store for the benchmarks of the search screens: a
// row of clinic-a with a name, its English spelling and a phone, registered on one morning.
#include <QString>
#include <QVariantList>

#include "data/db/clinic_db.h"

namespace patient_rows {

// The `i`th patient, p<i> with file number i + 1.
inline SqlStep named(int i, const QString& name, const QString& phone) {
    return {QStringLiteral("INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, "
                           "Gender, Phone, Phone2, Country, City, Region, Address, BloodType, "
                           "GuardianRelation, IsDeceased, Notes, RegistryState, CreatedAt, UpdatedAt, "
                           "ServerStamp, Dirty, SafetyJson) VALUES (?, 'clinic-a', ?, ?, ?, '', '', 1, ?, "
                           "'', 'SY', '', '', '', '', '', 0, '', 0, '2026-01-01T09:00:00', "
                           "'2026-01-01T09:00:00', 0, 0, '[]')"),
            QVariantList{QStringLiteral("p%1").arg(i), i + 1, name, name, phone}};
}

}  // namespace patient_rows
