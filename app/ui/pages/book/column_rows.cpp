/*
 * Turns one column's appointments into stacked rows and its empty slots into cells for a single
 * painter. daySlots lists the day's slot starts and marks the bookable ones, columnRows sorts
 * appointments into slot buckets and walks the slots once to emit rows, and buildColumn runs that
 * walk with a freeOut of its own that fills the FreePainter. A row number is a slot index in the
 * view hours throughout, so a shared DaySlots must be made for the same day and view hours.
 */
#include "ui/pages/book/column_rows.h"

#include <algorithm>

#include "core/env/clock.h"
#include "ui/pages/book/book_block.h"
#include "ui/pages/book/book_views.h"

namespace book_views {

DaySlots daySlots(const WorkHours& clinic, const WorkHours& view, const QDate& day, const QDateTime& now) {
    DaySlots out;
    out.starts = view.slotsOf(day);
    const bool works = clinic.works(day);
    for (const QDateTime& start : out.starts) {
        const QDateTime end = start.addSecs(view.slot * 60);
        const int s = start.time().hour() * 60 + start.time().minute();
        // The clinic's own slot length must fit before closing: with hours 540 to 1020 and a slot
        // of 30, a start at minute 990 passes, one at 1000 does not.
        out.bookable.append(now < end && works && s >= clinic.from && s + clinic.slot <= clinic.to);
    }
    return out;
}

QList<BookRow> columnRows(const ColumnInput& in) {
    const DaySlots table = in.shared ? *in.shared : daySlots(in.hours, in.viewHours, in.day, in.now);
    const QList<QDateTime>& starts = table.starts;
    const int rowCount = static_cast<int>(starts.size());
    QList<QList<MedAppt>> buckets(rowCount);
    for (const MedAppt& a : in.appts) {
        if (a.Status == 5 || a.StartAt.date() != in.day) continue;
        const int r = in.viewHours.slotIndex(a.StartAt);
        if (r < 0 || r >= rowCount) continue;
        buckets[r].append(a);
    }
    QList<BookRow> rows;
    int j = 0;
    while (j < rowCount) {
        if (buckets[j].isEmpty()) {
            if (in.onFree && in.freeOut && table.bookable[j]) in.freeOut(j, starts[j]);
            rows.append(BookRow{});
            ++j;
            continue;
        }
        QList<MedAppt>& first = buckets[j];
        std::stable_sort(first.begin(), first.end(),
                         [](const MedAppt& a, const MedAppt& b) { return a.StartAt < b.StartAt; });
        const MedAppt head = first.first();
        // Every row the appointment overlaps, from its own row down.
        const int span = std::clamp(slotSpan(head, in.viewHours).count, 1, rowCount - j);
        QList<MedAppt> group;
        // With j = 4 and a span of 3, buckets 4 to 6 join the group and the walk resumes at 7, so
        // appointments starting beneath the block stay reachable through its tap.
        for (int k = j; k < j + span; ++k) group += buckets[k];
        BookRow row;
        row.height = span * kRowHeight;
        row.make = [head, group, onTap = in.onTap, now = in.now](QWidget* parent) {
            auto* block = new BookBlock(head, static_cast<int>(group.size()) - 1, now, parent);
            block->setOnTap([head, group, onTap] {
                if (onTap) onTap(head, group);
            });
            return block;
        };
        rows.append(row);
        j += span;
    }
    return rows;
}

ColumnBuild buildColumn(const ColumnInput& in) {
    ColumnBuild out;
    ColumnInput reporting = in;
    FreePainter& free = out.free;
    // Capturing a reference to the local is enough: freeOut runs during the columnRows call, and
    // the row makers do not keep it.
    reporting.freeOut = [&free](int row, const QDateTime& start) { free.cells.insert(row, start); };
    out.rows = columnRows(reporting);
    free.label = in.label;
    free.key = in.key;
    free.showTime = in.showTime;
    if (in.onFree) {
        const int slotSecs = in.viewHours.slot * 60;
        free.onTap = [onFree = in.onFree, slotSecs](const QDateTime& start) {
            if (Clock::now() < start.addSecs(slotSecs)) onFree(start);
        };
    }
    return out;
}

}  // namespace book_views
