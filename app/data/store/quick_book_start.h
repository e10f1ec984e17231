#pragma once
// What the quick booking page reads as it opens: the picked file's usual doctor and the counts that
// choose the kind of visit, the clinic's hours and the appointments of the range those hours start.
#include <QDateTime>
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/records/work_hours.h"
#include "data/store/book_entry.h"

struct NUV_APP_EXPORT QuickBookStart {
    QString usualDoctor;  // lower case; "" without a file or a doctor
    int liveVisits = 0;   // the file's visits of the clinic that are not cancelled
    int doneAppts = 0;    // the file's appointments of the clinic that are done
    WorkHours hours;
    QDateTime rangeStart;
    QList<BookEntry> entries;  // the range's appointments that are not cancelled, in stored order
};
