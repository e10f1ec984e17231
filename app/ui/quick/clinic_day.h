#pragma once
// The figures of the clinic-today dashboard as the main page gathers them from what it loaded.
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"

struct NUV_APP_EXPORT ClinicDay {
    QList<MedAppt> appts;  // today's appointments and department tickets, in any status
    bool cashShown = false;
    double cashToday = 0;
    QList<double> cashDays;  // oldest first, as the server sent them
    std::optional<int> cashTrend;
    QString owedText;
    int owingPatients = 0;
    int criticalResults = 0;
};
Q_DECLARE_METATYPE(ClinicDay)
