/*
 * Paints a line of text over a thin horizontal bar whose filled part shows a fraction. The row
 * height comes from the text styles in use, and sizeHint, trackRect and paintEvent all take it
 * from rowHeight so that the text and the bar never disagree about where they stand. Painting
 * counts distances from the start edge and mirrors them into screen rectangles for right to left.
 * The label gets whatever width the badge, note and value leave over.
 */
#include "nuv_ui/charts/bar_row.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/charts/hatch_painter.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr double kBarRowPad = 6;
constexpr double kBarGap = 5;
constexpr double kBarHeight = 9;
constexpr double kBarRowGap = 8;

TextStyle barRowBadgeStyle() {
    return T::semi(11.5, argb(NuvTheme::current().ink2));
}
TextStyle labelStyle() {
    return T::reg(13.5);
}
TextStyle noteStyle() {
    return T::reg(12, C::muted());
}
TextStyle barRowValueStyle() {
    return T::bold(13.5);
}

// Measures a fixed sample with a tall letter and a descender, so the height depends on the style
// alone and an empty label still keeps its line.
double lineHeight(const TextStyle& s) {
    return text_block::measure(QStringLiteral("Ag"), s, 1000, 1, false).height();
}

}  // namespace

BarRow::BarRow(BarRowArgs args, QWidget* parent) : KitWidget(parent), args_(std::move(args)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A suppressed row ignores the fraction, so the length of its stub tells nothing about the hidden
// value. Positive fractions are held between 0.02 and 1: 0.001 on a 300 wide track still shows 6
// units. Zero and below fill nothing.
double BarRow::fillFraction(double fraction, bool suppressed) {
    if (suppressed) return 0.08;
    return fraction > 0 ? std::clamp(fraction, 0.02, 1.0) : 0.0;
}

QString BarRow::shownValue() const {
    return args_.suppressed ? QStringLiteral("<5") : args_.valueText;
}

double BarRow::rowHeight() const {
    double h = std::max(lineHeight(labelStyle()), lineHeight(barRowValueStyle()));
    // The extra 2 is the chip's padding of 1 above and below its text, the same th + 2 that
    // paintEvent draws.
    if (!args_.badge.isEmpty()) h = std::max(h, lineHeight(barRowBadgeStyle()) + 2);
    if (!args_.note.isEmpty()) h = std::max(h, lineHeight(noteStyle()));
    return h;
}

QSize BarRow::sizeHint() const {
    return {240, int(std::ceil(kBarRowPad + rowHeight() + kBarGap + kBarHeight + kBarRowPad))};
}

QSize BarRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

QRectF BarRow::trackRect() const {
    return {0, kBarRowPad + rowHeight() + kBarGap, double(width()), kBarHeight};
}

QRectF BarRow::fillRect() const {
    const QRectF track = trackRect();
    const double w = fillFraction(args_.fraction, args_.suppressed) * track.width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The fill grows from the start edge: a quarter of a 300 wide track starts at 225 in right to
    // left and at 0 otherwise.
    return {rtl ? track.right() - w : track.left(), track.top(), w, track.height()};
}

void BarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::LayoutDirection dir = layoutDirection();
    const double W = width();
    const double rowH = rowHeight();
    // Positions run from the start edge; `visual` turns them into screen rectangles.
    const auto visual = [&](double start, double w) {
        return QRectF(rtl ? W - start - w : start, kBarRowPad, w, rowH);
    };

    double start = 0;
    if (!args_.badge.isEmpty()) {
        const TextStyle s = barRowBadgeStyle();
        const double tw = text_block::naturalWidth(args_.badge, s);
        const double th = lineHeight(s);
        const QRectF chipRow = visual(start, tw + 12);
        const QRectF chip(chipRow.left(), chipRow.center().y() - (th + 2) / 2, tw + 12, th + 2);
        p.fillPath(roundPath(chip, 6), C::tone(0xFFEEF2F1));
        text_block::paint(p, chip.adjusted(6, 1, -6, -1), args_.badge, s, 1, false, Qt::AlignCenter, dir);
        start += tw + 12 + kBarRowGap;
    }

    const QString value = shownValue();
    const double valueW = text_block::naturalWidth(value, barRowValueStyle());
    double end = valueW;
    double noteW = 0;
    if (!args_.note.isEmpty()) {
        noteW = text_block::naturalWidth(args_.note, noteStyle());
        end += kBarRowGap + noteW;
    }
    // With W 300, a badge text of 20, a value of 30 and a note of 50, start is 40 and end is 88,
    // so the label gets 172. The note then runs from 212 to 262, one gap before the value at 270.
    // The clamp keeps the width from going negative in a narrow widget.
    const double labelW = std::max(0.0, W - start - end);
    text_block::paint(p, visual(start, labelW), args_.label, labelStyle(), 1, false,
                      Qt::AlignLeading | Qt::AlignVCenter, args_.ltr ? Qt::LeftToRight : dir);
    if (!args_.note.isEmpty())
        text_block::paint(p, visual(start + labelW, noteW), args_.note, noteStyle(), 1, false,
                          Qt::AlignLeading | Qt::AlignVCenter, dir);
    text_block::paint(p, visual(W - valueW, valueW), value, barRowValueStyle(), 1, false,
                      Qt::AlignLeading | Qt::AlignVCenter, dir);

    const QRectF track = trackRect();
    p.save();
    // The fill is a plain rectangle; this clip is what rounds its outer corners.
    p.setClipPath(roundPath(track, 5));
    p.fillRect(track, C::tone(0xFFEEF2F1));
    const QRectF fill = fillRect();
    if (fill.width() > 0) {
        if (args_.suppressed) {
            p.fillRect(fill,
                       argb(colors::blend(colors::withOpacity(args_.color.rgba(), 0.35), C::coat().rgba())));
            QColor white(Qt::white);
            white.setAlphaF(0.5);
            hatch::paint(p, fill, white);
        } else {
            p.fillRect(fill, args_.color);
        }
    }
    p.restore();
}
