/*
 * Paints a line across the grid at `top_` and a rounded time badge centred on it, drawn second so
 * that it covers the line. The time is the one given at construction; the widget does not advance
 * it.
 */
#include "ui/pages/book/now_line.h"

#include <QPainter>
#include <QPainterPath>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

NowLine::NowLine(double top, double start, std::optional<double> width, QDateTime now, QWidget* parent)
    : QWidget(parent), top_(top), start_(start), width_(width), now_(std::move(now)) {
    setObjectName(QStringLiteral("bookNow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NowLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width_.value_or(width() - start_);
    // Mirrors the span for right-to-left: in a 300-px widget with start 64 and no width, w is 236
    // and x is 0.
    const double x = rtl ? width() - start_ - w : start_;
    p.fillRect(QRectF(x, top_ - 1, w, 2), C::danger());
    const QString hm = format::hm(now_);
    p.setFont(T::bold(10.5, Qt::white).font());
    // The 12 px leave 6 on either side of the time.
    const double badgeW = p.fontMetrics().horizontalAdvance(hm) + 12;
    const QRectF badge(rtl ? width() - 4 - badgeW : 4, top_ - 11, badgeW, 22);
    QPainterPath shape;
    shape.addRoundedRect(badge, 11, 11);
    p.fillPath(shape, QColor::fromRgba(0xFFC2372F));
    p.setPen(Qt::white);
    QTextOption ltr(Qt::AlignCenter);
    ltr.setTextDirection(Qt::LeftToRight);
    p.drawText(badge, hm, ltr);
}
