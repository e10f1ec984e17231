/*
 * Paints a miniature screen in a given palette's colours, whichever palette is current: page,
 * header band, two cards and an accent button. It keeps a pointer to the palette, which must
 * outlive the widget. Positions are measured from the start edge and mirrored by span.
 */
#include "nuv_ui/theme/theme_preview.h"

#include <QLinearGradient>
#include <QPainter>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr double kBand = 32;
}

ThemePreview::ThemePreview(const NuvPalette& palette, QWidget* parent) : QWidget(parent), palette_(&palette) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool ThemePreview::drawsBandLine(const NuvPalette& p) {
    return qAlpha(p.bandLine) != 0;
}

void ThemePreview::paintEvent(QPaintEvent*) {
    const NuvPalette& P = *palette_;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double W = width(), H = height();
    // From the start edge to a screen rectangle.
    const auto span = [&](double start, double top, double w, double h) {
        // With W at 150, the circle at start 8 and width 16 lands at x = 126 from right to left.
        return QRectF(rtl ? W - start - w : start, top, w, h);
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any painting, so that page and band share the rounded corners.
    p.setClipPath(roundPath(rect(), 12));
    p.fillRect(rect(), argb(P.bg));

    // The gradient starts at the reading side's top corner, so it mirrors too.
    QLinearGradient band(rtl ? QPointF(W, 0) : QPointF(0, 0), rtl ? QPointF(0, kBand) : QPointF(W, kBand));
    band.setColorAt(0, argb(P.deep));
    band.setColorAt(1, argb(P.deeper));
    p.fillRect(QRectF(0, 0, W, kBand), band);
    if (drawsBandLine(P)) p.fillRect(QRectF(0, kBand - 1, W, 1), argb(P.bandLine));
    p.setPen(Qt::NoPen);
    p.setBrush(argb(colors::withOpacity(P.onDeep, 0.35)));
    p.drawEllipse(span(8, (kBand - 16) / 2, 16, 16));
    p.fillPath(roundPath(span(30, (kBand - 6) / 2, 46, 6), 3), argb(colors::withOpacity(P.onDeep, 0.85)));

    const auto card = [&](const QRectF& r) {
        const QPainterPath shape = roundPath(r.adjusted(0.5, 0.5, -0.5, -0.5), 7);
        p.fillPath(shape, argb(P.coat));
        p.strokePath(shape, QPen(argb(P.line), 1));
    };
    card(span(8, 40, std::max(0.0, W - 16), 22));
    card(span(8, 68, std::max(0.0, W - 68), 22));
    // Ends 8 from the end edge and from the bottom.
    p.fillPath(roundPath(span(W - 8 - 44, H - 8 - 16, 44, 16), 6), argb(P.accent));
}
