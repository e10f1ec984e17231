/*
 * Shortens a full weekday name to a caption; a name that has nothing to cut is returned whole.
 */
#include "ui/pages/book/short_day_name.h"

#include "core/l10n/l10n.h"
#include "ui/fields/date_names.h"

QString book_views::shortDayName(int weekday) {
    const QString name = dash::weekdayName(weekday);
    if (L::isRtl()) return name.startsWith(QStringLiteral("ال")) ? name.mid(2) : name;
    return name.length() > 3 ? name.left(3) : name;
}
