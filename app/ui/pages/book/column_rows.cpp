#include "ui/pages/book/column_rows.h"

#include <algorithm>

#include "core/text/format.h"
#include "ui/pages/book/book_block.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/free_cell.h"

namespace book_views {

DaySlots daySlots(const WorkHours& clinic, const WorkHours& view, const QDate& day, const QDateTime& now) {
    DaySlots out;
    out.starts = view.slotsOf(day);
    const bool works = clinic.works(day);
    for (const QDateTime& start : out.starts) {
        const QDateTime end = start.addSecs(view.slot * 60);
        const int s = start.time().hour() * 60 + start.time().minute();
        out.ends.append(end);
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
            BookRow row;
            const QDateTime start = starts[j];
            if (in.onFree && table.bookable[j]) {
                if (in.freeOut) {
                    in.freeOut(j, start);
                } else {
                    const QString hm = format::hm(start);
                    const QString name = QStringLiteral("free-") + in.key + QLatin1Char('-') + hm;
                    const QString label = in.label + QLatin1Char(' ') + hm;
                    const QDateTime end = table.ends[j];
                    row.make = [name, label, start, end, showTime = in.showTime,
                                onFree = in.onFree](QWidget* parent) {
                        auto* cell = new FreeCell(
                            start, end, label, showTime, [onFree](const QDateTime& s) { onFree(s); }, parent);
                        cell->setObjectName(name);
                        return cell;
                    };
                }
            }
            rows.append(row);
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

}  // namespace book_views
