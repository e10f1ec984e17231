#pragma once
// One appointment of a booking range as the booking grid holds it: the few columns it shows, with
// the day and the start minute read from the stored start text.
#include <QString>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT BookEntry {
    QString Id;
    std::optional<QString> PatientId;
    QString PatientName;
    QString DoctorUser;
    QString DeptId;
    int Status = 0;
    QString day;     // YYYY-MM-DD
    int minute = 0;  // minutes since midnight of the start
};
