/*
 * Paints weighted segments side by side with small gaps. The constructor drops weights of zero and
 * below, so layout() has a positive total to divide by and paintEvent can pair each rectangle with
 * the kept segment at the same index.
 */
#include "nuv_ui/charts/seg_bar.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr double kSegBarGap = 2;
}

SegBar::SegBar(QList<Segment> segments, double height, QString semanticLabel, QWidget* parent)
    : QWidget(parent), height_(int(std::lround(height))), radius_(height) {
    for (const auto& s : segments)
        if (s.first > 0) kept_.append(s);
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(semanticLabel);
}

QList<QRectF> SegBar::layout(const QList<Segment>& kept, QSizeF box, bool rtl) {
    QList<QRectF> out;
    if (kept.isEmpty()) return out;
    double total = 0;
    for (const auto& s : kept) total += s.first;
    // Gaps are taken off before sharing: weights 1, 1 and 2 in a width of 204 share 200 as 50, 50
    // and 100, starting at 0, 52 and 104.
    const double free = std::max(0.0, box.width() - kSegBarGap * double(kept.size() - 1));
    double start = 0;
    for (const auto& s : kept) {
        const double w = free * s.first / total;
        out.append(QRectF(rtl ? box.width() - start - w : start, 0, w, box.height()));
        start += w + kSegBarGap;
    }
    return out;
}

void SegBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounds the bar's outer ends only; the edges between segments stay straight.
    p.setClipPath(roundPath(rect(), radius_));
    if (kept_.isEmpty()) {
        p.fillRect(rect(), C::tone(0xFFE6ECEA));
        return;
    }
    const auto rects = layout(kept_, size(), layoutDirection() == Qt::RightToLeft);
    for (qsizetype i = 0; i < rects.size(); ++i) p.fillRect(rects[i], kept_[i].second);
}
