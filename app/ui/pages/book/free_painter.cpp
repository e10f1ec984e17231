/*
 * Draws the free rows of a column and finds the row that a point or a name stands for. Everything
 * derives from `cells`, a map sorted by row: paint() walks it from the first exposed row, while
 * rowAt() divides y by the row height and looks the result up. The two comparison functions tell
 * the caller which kind of refresh a new painter needs.
 */
#include "ui/pages/book/free_painter.h"

#include <QTextOption>
#include <cmath>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/dash_painter.h"

namespace {
constexpr int kFreePlus = 57669;
constexpr double kFreePlusSize = 16;
constexpr double kFreePlusGap = 4;
}  // namespace

void FreePainter::paint(QPainter& p, const QRectF& exposed, double width, Qt::LayoutDirection dir) const {
    const QColor tone = C::tone(0xFF557670);
    const QFont timeFont = T::semi(11.5, tone).font();
    QTextOption ltr(Qt::AlignCenter);
    ltr.setTextDirection(Qt::LeftToRight);
    const bool rtl = dir == Qt::RightToLeft;
    // A column holds a day of rows and a frame shows a few: only the rows that meet the exposed
    // part are drawn.
    const int firstRow = static_cast<int>(std::floor(exposed.top() / book_views::kRowHeight));
    // Keys ascend, so the walk can stop at the first cell below the exposed part. With 44-px rows
    // and an exposed top of 100, it starts at the first free row from 2 on.
    for (auto it = cells.lowerBound(firstRow); it != cells.end(); ++it) {
        const QRectF cell = cellRect(it.key(), width);
        if (cell.top() >= exposed.bottom()) break;
        p.save();
        p.translate(cell.topLeft());
        DashPainter::paintAt(p, cell.size());
        p.restore();
        if (!showTime) {
            glyph::paint(p, cell, kFreePlus, kFreePlusSize, tone);
            continue;
        }
        const QString hm = format::hm(it.value());
        p.setFont(timeFont);
        const double textW = p.fontMetrics().horizontalAdvance(hm);
        // Icon, gap and time are centred as one group: a 30-px time makes it 50 wide, starting 25
        // left of the centre. Right-to-left only swaps the two parts inside it.
        const double left = cell.center().x() - (kFreePlusSize + kFreePlusGap + textW) / 2;
        const QRectF icon(rtl ? left + textW + kFreePlusGap : left, cell.top(), kFreePlusSize, cell.height());
        const QRectF text(rtl ? left : left + kFreePlusSize + kFreePlusGap, cell.top(), textW + 1,
                          cell.height());
        glyph::paint(p, icon, kFreePlus, kFreePlusSize, tone);
        p.setPen(tone);
        p.drawText(text, hm, ltr);
    }
}

int FreePainter::rowAt(const QPointF& point) const {
    if (point.y() < 0) return -1;
    const int row = static_cast<int>(std::floor(point.y() / book_views::kRowHeight));
    // Only y decides, so the gaps between outlines hit too: y = 87 gives row 1, whose outline ends
    // at 86.
    return cells.contains(row) ? row : -1;
}

bool FreePainter::hits(const QPointF& point) const {
    return rowAt(point) >= 0;
}

QRectF FreePainter::cellRect(int row, double width) {
    return QRectF(4, row * book_views::kRowHeight + 2, width - 8, 40);
}

QString FreePainter::labelOf(int row) const {
    return label + QLatin1Char(' ') + format::hm(cells.value(row));
}

QString FreePainter::nameOf(int row) const {
    return QStringLiteral("free-") + key + QLatin1Char('-') + format::hm(cells.value(row));
}

// Names are built and compared in row order, so of two equal names the lower row wins.
int FreePainter::rowNamed(const QString& name) const {
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (nameOf(it.key()) == name) return it.key();
    return -1;
}

// The label is not drawn, so a change to it alone needs no repaint.
bool FreePainter::shouldRepaint(const FreePainter& old) const {
    return cells != old.cells || showTime != old.showTime;
}

// showTime is left out because labelOf() adds the time either way.
bool FreePainter::shouldRebuildAccessibility(const FreePainter& old) const {
    return cells != old.cells || label != old.label;
}
