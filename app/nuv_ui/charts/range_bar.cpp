/*
 * Draws a value as a dot on a horizontal scale, with an optional reference band and an optional
 * previous value. Each paint derives the scale with domain() and maps the numbers through
 * position(), so band and markers share it. The current dot is painted last and covers the ring
 * where they meet.
 */
#include "nuv_ui/charts/range_bar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr double kEnd = 8;
}

RangeBar::RangeBar(double value, std::optional<double> low, std::optional<double> high,
                   std::optional<double> previous, QColor color, QWidget* parent)
    : QWidget(parent), value_(value), low_(low), high_(high), previous_(previous), color_(std::move(color)) {
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

RangeDomain RangeBar::domain(double value, std::optional<double> low, std::optional<double> high,
                             std::optional<double> previous) {
    QList<double> taken{value};
    for (const auto& n : {low, high, previous})
        if (n) taken.append(*n);
    const auto [mn, mx] = std::minmax_element(taken.begin(), taken.end());
    double lo = *mn, hi = *mx;
    double span = hi - lo;
    // Keeps hi above lo, since position() divides by their difference. A lone 10 gets a span of 5
    // and a pad of 1.75, so the scale is 8.25 to 11.75.
    if (span == 0) span = lo == 0 ? 1 : std::abs(lo) * 0.5;
    const double pad = span * 0.35;
    lo -= pad;
    hi += pad;
    // Padding must not bring in negatives the data lacks: 1 and 11 would start at -2.5 and start
    // at 0 instead.
    if (*mn >= 0 && lo < 0) lo = 0;
    return {lo, hi};
}

double RangeBar::position(double v, RangeDomain d, double width, bool ltr) {
    const double t = std::clamp((v - d.lo) / (d.hi - d.lo), 0.0, 1.0);
    // The inset of 8 equals the outer radius of the current dot, so it stays whole at both ends.
    return ltr ? kEnd + t * (width - 2 * kEnd) : width - kEnd - t * (width - 2 * kEnd);
}

void RangeBar::paintEvent(QPaintEvent*) {
    const bool ltr = layoutDirection() != Qt::RightToLeft;
    const RangeDomain d = domain(value_, low_, high_, previous_);
    const double w = width(), y = height() / 2.0;
    const auto x = [&](double v) { return position(v, d, w, ltr); };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundPath(QRectF(kEnd, y - 4, w - 2 * kEnd, 8), 4), C::tone(0xFFEDF1F0));
    if (low_ || high_) {
        // A missing bound extends the band to that end of the scale. In right to left a lies right
        // of b, hence the min and abs.
        const double a = x(low_.value_or(d.lo)), b = x(high_.value_or(d.hi));
        p.fillPath(roundPath(QRectF(std::min(a, b), y - 4, std::abs(b - a), 8), 4), C::mean(0xFFCFEADC));
    }
    p.setPen(Qt::NoPen);
    if (previous_) {
        const QPointF at(x(*previous_), y);
        p.setBrush(C::coat());
        p.drawEllipse(at, 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(C::tone(0xFF8FA09B), 2));
        p.drawEllipse(at, 4, 4);
        p.setPen(Qt::NoPen);
    }
    const QPointF at(x(value_), y);
    p.setBrush(QColor::fromRgba(0x3010201C));
    p.drawEllipse(at + QPointF(0, 1), 8, 8);
    p.setBrush(C::coat());
    p.drawEllipse(at, 8, 8);
    p.setBrush(color_);
    p.drawEllipse(at, 5, 5);
}
