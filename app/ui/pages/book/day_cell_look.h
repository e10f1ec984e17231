#pragma once
// How the book's day pickers mark one day.
#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/work_hours.h"

struct NUV_APP_EXPORT DayCellLook {
    bool selected = false;
    bool today = false;
    bool closed = false;  // the clinic does not work that day (known hours only)
    bool grey = false;    // closed or before today, unless selected
    bool dot = false;     // has appointments and is not the selected day
    int count = 0;

    static DayCellLook of(const QDate& day, const QDate& selected, const QDate& today,
                          const QMap<QString, int>& counts, const std::optional<WorkHours>& hours);
};
