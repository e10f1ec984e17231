#include "ui/pages/book/free_painter.h"

#include <cmath>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/dash_painter.h"

namespace {
constexpr int kFreePlus = 57669;
}

void FreePainter::paint(QPainter& p, const QSizeF& size) const {
    const double w = size.width() - 8;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QRectF cell = cellRect(it.key(), size.width());
        p.save();
        p.translate(cell.topLeft());
        DashPainter::paintAt(p, QSizeF(w, 40));
        p.restore();
        glyph::paint(p, cell, kFreePlus, 16, C::tone(0xFF557670));
    }
}

int FreePainter::rowAt(const QPointF& point) const {
    if (point.y() < 0) return -1;
    const int row = static_cast<int>(std::floor(point.y() / book_views::kRowHeight));
    return cells.contains(row) ? row : -1;
}

bool FreePainter::hits(const QPointF& point) const {
    return rowAt(point) >= 0;
}

QRectF FreePainter::cellRect(int row, double width) {
    return QRectF(4, row * book_views::kRowHeight + 2, width - 8, 40);
}

QString FreePainter::labelOf(int row) const {
    return dayLabel + QLatin1Char(' ') + format::hm(cells.value(row));
}

bool FreePainter::shouldRepaint(const FreePainter& old) const {
    return cells != old.cells;
}

bool FreePainter::shouldRebuildAccessibility(const FreePainter& old) const {
    return shouldRepaint(old) || dayLabel != old.dayLabel;
}
