/*
 * Decides how a day picker marks one day: selection overrides both grey and the dot, and with
 * unknown hours no day counts as closed, so only past days turn grey.
 */
#include "ui/pages/book/day_cell_look.h"

#include "core/text/format.h"

DayCellLook DayCellLook::of(const QDate& day, const QDate& selected, const QDate& today,
                            const QMap<QString, int>& counts, const std::optional<WorkHours>& hours) {
    DayCellLook look;
    look.selected = day == selected;
    look.today = day == today;
    look.closed = hours && !hours->works(day);
    look.count = counts.value(format::ymd(day), 0);
    look.grey = !look.selected && (look.closed || day < today);
    look.dot = look.count > 0 && !look.selected;
    return look;
}
