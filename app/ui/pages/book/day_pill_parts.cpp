/*
 * Draws a calendar day from a look fixed at construction, and an icon inside a ring. Both paint
 * the shape first, then the highlight inherited from KitTap, then the number or icon, so the
 * highlight does not cover what must be read.
 */
#include "ui/pages/book/day_pill_parts.h"

#include <QPainter>
#include <QPainterPath>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

CalendarDayCell::CalendarDayCell(QDate day, DayCellLook look, QWidget* parent)
    : KitTap(parent), day_(day), look_(look) {
    setObjectName(QStringLiteral("cal-") + format::ymd(day));
    setAccessibleName(QString::number(day.day()));
    setMinimumSize(32, 34);
}

void CalendarDayCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the minimum size of 32 by 34 the circle is 28 across and runs from y 3 to 31, which puts
    // the dot's centre at 28, inside the circle.
    const double d = std::min(width(), height()) - 4;
    const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    if (look_.selected) {
        p.setBrush(C::accent());
        p.setPen(Qt::NoPen);
        p.drawEllipse(circle);
    } else if (look_.today) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(C::accent(), 1));
        p.drawEllipse(circle);
    }
    paintHighlight(p);
    const QColor ink = look_.selected ? C::onAccent() : look_.grey ? C::tone(0xFF8A9894) : C::ink();
    p.setFont((look_.selected ? T::bold(12.5, ink) : T::reg(12.5, ink)).font());
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, QString::number(day_.day()));
    if (look_.dot) {
        p.setBrush(C::accent());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(width() / 2.0, circle.bottom() - 3), 2, 2);
    }
}

RoundArrow::RoundArrow(int icon, QWidget* parent) : KitTap(parent), icon_(icon) {
    setFixedSize(32, 32);
}

void RoundArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(C::coat());
    p.setPen(QPen(C::line(), 1));
    // Moved in by half a pixel, the 1 px pen stays inside the widget instead of losing its outer
    // half at the edge.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    paintHighlight(p);
    glyph::paint(p, rect(), icon_, 18, C::ink());
}
