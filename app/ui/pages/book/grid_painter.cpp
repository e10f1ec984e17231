/*
 * Paints a column's background in three layers: hatching on closed rows, then the lines between
 * rows, then a translucent shade over the past, which therefore tints both. Rows are placed by the
 * `view` hours, while open() judges them by the clinic's own `hours`; both count minutes from
 * midnight.
 */
#include "ui/pages/book/grid_painter.h"

#include "nuv_ui/charts/hatch_painter.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/book/book_views.h"

namespace {
bool gridSameHours(const WorkHours& a, const WorkHours& b) {
    return a.days == b.days && a.from == b.from && a.to == b.to && a.slot == b.slot &&
           a.explicit_ == b.explicit_;
}
}  // namespace

bool GridPainter::open(int row) const {
    const int start = view.from + view.slot * row;
    // The end is tested with the clinic's slot, not the view's: with a 30-minute slot and closing
    // at 1020 (17:00), a row starting at 990 is open and one at 1005 is closed.
    return hours.works(day) && start >= hours.from && start + hours.slot <= hours.to;
}

double GridPainter::pastHeight(double height) const {
    const QDate today = now.date();
    if (day < today) return height;
    if (day > today) return 0;
    const int minute = now.time().hour() * 60 + now.time().minute();
    if (minute < view.from) return 0;
    if (minute > view.to) return height;
    // With a view from 480 in 30-minute slots, 09:15 is minute 555, so 75 / 30 = 2.5 rows, or 110
    // px at 44 px a row.
    return static_cast<double>(minute - view.from) / view.slot * book_views::kRowHeight;
}

void GridPainter::paint(QPainter& p, const QSizeF& size) const {
    const double w = size.width();
    const double rowH = book_views::kRowHeight;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen hatchPen(C::tone(0xFFE4EBE9), 1);
    for (int i = 0; i < rows; ++i) {
        if (open(i)) continue;
        const QRectF band(0, i * rowH, w, rowH);
        // Saving per row confines the clip and the shift to this band.
        p.save();
        p.setClipRect(band);
        p.setPen(hatchPen);
        p.translate(band.topLeft());
        p.drawLines(hatch::stripes(w, rowH));
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 1; i < rows; ++i) {
        const bool onHour = (view.from + view.slot * i) % 60 == 0;
        p.fillRect(QRectF(0, i * rowH - 0.5, w, 1), C::tone(onHour ? 0xFFDCE5E2 : 0xFFF1F4F3));
    }
    const double past = pastHeight(size.height());
    if (past > 0) p.fillRect(QRectF(0, 0, w, past), C::tone(0x73E2E9E7));
    p.restore();
}

bool GridPainter::shouldRepaint(const GridPainter& old) const {
    return !(now == old.now && day == old.day && rows == old.rows && view.from == old.view.from &&
             gridSameHours(hours, old.hours));
}
