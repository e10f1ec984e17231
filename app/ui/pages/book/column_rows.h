#pragma once
// The rows of one book column, top to bottom: an appointment block spans every row its appointment
// overlaps and gathers the appointments that start inside it; a free slot becomes a free cell, or a
// report to `freeOut` when the column paints its free cells in one layer.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/work_hours.h"
#include "ui/pages/book/windowed_column.h"

struct NUV_APP_EXPORT ColumnInput {
    QString key;  // names the free cells: "free-" + key + "-" + HH:MM
    QDate day;
    QString label;  // the free cells' accessibility label, before the slot time
    bool showTime = true;
    WorkHours hours;       // the clinic's
    QList<MedAppt> appts;  // the column's, any status
    QDateTime now;
    std::function<void(const MedAppt& first, const QList<MedAppt>& group)> onTap;
    std::function<void(const QDateTime& start)> onFree;  // none: no free cell
    WorkHours viewHours;
    std::function<void(int row, const QDateTime& start)> freeOut;
};

namespace book_views {
NUV_APP_EXPORT QList<BookRow> columnRows(const ColumnInput& in);
// Whether the slot at that start may be booked at `now`: not ended, and inside the clinic's hours.
NUV_APP_EXPORT bool slotFree(const WorkHours& clinic, const WorkHours& view, const QDateTime& start,
                             const QDateTime& now);
}  // namespace book_views
