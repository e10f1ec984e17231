/*
 * Draws a ticked check box itself and leaves other elements and states to the Fusion style it
 * wraps and owns. It asks for the accent colours at each paint instead of storing them.
 */
#include "ui/theme/clinic_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "nuv_ui/theme/c.h"

ClinicStyle::ClinicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ClinicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox || !(option->state & State_On)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    QColor fill = C::accent(), mark = C::onAccent();
    if (!enabled) {
        fill.setAlphaF(0.38);
        mark.setAlphaF(0.38);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel comes off each side: a 16 by 16 box at the origin becomes 0.5 to 15.5, 15 wide,
    // so the tick's pen is 15 / 8 = 1.875 wide; 1.5 is the floor for small boxes.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(r, 2, 2);
    QPainterPath tick;
    tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
    tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
    painter->setPen(QPen(mark, std::max(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
    painter->restore();
}
