/*
 * Draws values as a line with a faint fill below and a dot on the last point. scale() picks the
 * value range, points() maps the values into the box, and paintEvent joins them. Points stay in
 * value order when mirrored, so the last is the newest in both directions.
 */
#include "nuv_ui/charts/sparkline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "nuv_ui/charts/chart_direction.h"
#include "nuv_ui/theme/c.h"

namespace {
// Equals the radius of the disc behind the dot, so the disc fits at the edges.
constexpr double kInset = 6;
}

Sparkline::Sparkline(QList<double> values, double minSpan, QColor color, QString semanticLabel,
                     QWidget* parent)
    : QWidget(parent), values_(std::move(values)), minSpan_(minSpan), color_(std::move(color)) {
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(semanticLabel);
}

std::pair<double, double> Sparkline::scale(const QList<double>& values, double minSpan) {
    if (values.isEmpty()) return {0, 0};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (*hi - *lo >= minSpan) return {*lo, *hi};
    const double m = (*lo + *hi) / 2;
    // Keeps small changes from filling the whole height: 70 to 72 with a minimum span of 10 is
    // shown on a scale of 66 to 76.
    return {m - minSpan / 2, m + minSpan / 2};
}

QList<QPointF> Sparkline::points(const QList<double>& values, double minSpan, QSizeF box, bool newestLeft) {
    QList<QPointF> out;
    const qsizetype n = values.size();
    if (n == 0) return out;
    const auto [lo, hi] = scale(values, minSpan);
    const double w = box.width(), h = box.height();
    const auto yOf = [&](double v) {
        // Larger values lie higher: in a box 40 high the top of the scale is at y 6 and the bottom
        // at 34. A scale without extent puts the values in the middle instead of dividing by zero.
        return hi == lo ? h / 2 : (hi - v) / (hi - lo) * (h - 2 * kInset) + kInset;
    };
    // A single value stands at the newest end; the step below would divide by zero.
    if (n == 1) {
        out.append(QPointF(newestLeft ? kInset : w - kInset, yOf(values[0])));
        return out;
    }
    const double step = (w - 2 * kInset) / double(n - 1);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = newestLeft ? (w - kInset) - double(i) * step : kInset + double(i) * step;
        out.append(QPointF(x, yOf(values[i])));
    }
    return out;
}

void Sparkline::paintEvent(QPaintEvent*) {
    const auto pts = points(values_, minSpan_, size(), newestLeft(this));
    if (pts.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (pts.size() >= 2) {
        QPainterPath line;
        line.moveTo(pts.first());
        for (qsizetype i = 1; i < pts.size(); ++i) line.lineTo(pts[i]);
        // The fill closes a copy of the line along the bottom edge, so the stroke does not draw
        // those closing sides.
        QPainterPath area = line;
        area.lineTo(pts.last().x(), height());
        area.lineTo(pts.first().x(), height());
        area.closeSubpath();
        QColor under = color_;
        under.setAlphaF(0.1);
        p.fillPath(area, under);
        p.strokePath(line, QPen(color_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(C::tone(0xFFF7FAF9));
    p.drawEllipse(pts.last(), 6, 6);
    p.setBrush(color_);
    p.drawEllipse(pts.last(), 4, 4);
}
