#pragma once
// The rows of one book column, top to bottom: an appointment block spans every row its appointment
// overlaps and gathers the appointments that start inside it; a free slot leaves its row empty and
// is reported to `freeOut`, since a column paints its free cells in one layer.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/work_hours.h"
#include "ui/pages/book/free_painter.h"
#include "ui/pages/book/windowed_column.h"

// One day's slots in the view hours with what the columns of that day share: each slot's start and
// whether it may be booked at the given time. Worked out once for all of a day's columns, since
// making local times is slow.
struct NUV_APP_EXPORT DaySlots {
    QList<QDateTime> starts;
    QList<bool> bookable;
};

struct NUV_APP_EXPORT ColumnInput {
    QString key;  // names the free cells: "free-" + key + "-" + HH:MM
    QDate day;
    QString label;         // the free cells' accessibility label, before the slot time
    bool showTime = true;  // the free cells print their slot's time
    WorkHours hours;       // the clinic's
    QList<MedAppt> appts;  // the column's, any status
    QDateTime now;
    std::function<void(const MedAppt& first, const QList<MedAppt>& group)> onTap;
    std::function<void(const QDateTime& start)> onFree;  // none: no free slot
    WorkHours viewHours;
    std::function<void(int row, const QDateTime& start)> freeOut;
    std::optional<DaySlots> shared;  // the day's, shared by the caller; none: worked out for this column
};

// A column's rows and the painter of its free cells, for one FreeLayer.
struct NUV_APP_EXPORT ColumnBuild {
    QList<BookRow> rows;
    FreePainter free;
};

namespace book_views {
NUV_APP_EXPORT QList<BookRow> columnRows(const ColumnInput& in);
// The rows with the free slots gathered into the painter (named, labelled and timed from the
// input); a tap books through onFree only while its slot lasts, since the column may have been
// drawn before the slot ended.
NUV_APP_EXPORT ColumnBuild buildColumn(const ColumnInput& in);
// The slots of `day` in the view hours; a slot may be booked at `now` when it has not ended and lies
// inside the clinic's hours.
NUV_APP_EXPORT DaySlots daySlots(const WorkHours& clinic, const WorkHours& view, const QDate& day,
                                 const QDateTime& now);
}  // namespace book_views
